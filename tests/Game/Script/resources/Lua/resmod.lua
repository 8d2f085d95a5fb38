return { value = "from resources", chunk = debug.getinfo(1, "S").source }
