-- Entry module of the test script bundle.
local json = require("rapidjson")
local helper = require("helper")
local fromResources = require("resmod")

mainRuns = (mainRuns or 0) + 1
helperValue = helper.value
resourceValue = fromResources.value
resourceChunk = fromResources.chunk
jsonText = json.encode(json.decode('{"a":1}'))

GameFunctions = GameFunctions or {}
function GameFunctions.Add(a, b, c, d)
    addCalls = (addCalls or 0) + 1
    return a + b, c, d
end

GameLoop = { frames = 0 }
function GameLoop.Update(self)
    self.frames = self.frames + 1
end
