# The generated scripting registries: a small generator, built first, writes one
# header and source per data file under Registries/ into the build tree.
add_executable(scripting_registry_generator ${CMAKE_SOURCE_DIR}/tools/ScriptingRegistryGenerator/main.cpp)
set_target_properties(scripting_registry_generator PROPERTIES CXX_STANDARD 20)

set(QUELT_REGISTRY_DATA TerrainUIElements AudioTextCoreUI IMGUIPhysicsText AndroidGridWebVFX Core NavigationBundles InputAnalyticsVideo AnimationXR Requirements)
set(QUELT_REGISTRY_OUT ${CMAKE_BINARY_DIR}/generated/ScriptingRegistries)
set(_registry_inputs)
set(_registry_outputs)
foreach(unit ${QUELT_REGISTRY_DATA})
  list(APPEND _registry_inputs ${CMAKE_CURRENT_LIST_DIR}/Registries/${unit}.txt)
  list(APPEND _registry_outputs ${QUELT_REGISTRY_OUT}/${unit}ScriptingRegistry.h ${QUELT_REGISTRY_OUT}/${unit}ScriptingRegistry.cpp)
endforeach()
add_custom_command(
  OUTPUT ${_registry_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUELT_REGISTRY_OUT}
  COMMAND scripting_registry_generator ${QUELT_REGISTRY_OUT} ${_registry_inputs}
  DEPENDS scripting_registry_generator ${_registry_inputs}
  COMMENT "Generating the scripting registries"
  VERBATIM)
add_custom_target(scripting_registries DEPENDS ${_registry_outputs})
target_sources(engine_scripting PRIVATE ${_registry_outputs})
target_include_directories(engine_scripting PUBLIC ${CMAKE_BINARY_DIR}/generated)
add_dependencies(engine_scripting scripting_registries)
