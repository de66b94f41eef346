# Tests and benchmarks link the program's code as one shared library instead of each
# linking every static library of src/: some ninety executables then stay small and
# link in a moment. The program and kvshop-admin keep linking the static libraries,
# so what the package ships is unchanged.
set(KV_CORE_LIBRARIES kvdata kvplatform kvdevices kvcontrols kvforms kvprinting kvgoods kvmembers
  kvpos kvsettlement kvpurchasing kvreports kvorganisation kvmaintenance kvapp)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/kvshop_core.cpp CONTENT "// the program's libraries, as one\n")
add_library(kvshop_core SHARED ${CMAKE_BINARY_DIR}/kvshop_core.cpp)
add_dependencies(kvshop_core ${KV_CORE_LIBRARIES})
# Whole archives: every object, with its static initialisers (resources, registries).
set(archives)
foreach(lib ${KV_CORE_LIBRARIES})
  list(APPEND archives $<TARGET_FILE:${lib}>)
endforeach()
find_package(ZLIB REQUIRED)
target_link_libraries(kvshop_core
  PRIVATE -Wl,--whole-archive ${archives} -Wl,--no-whole-archive sodium xlsxwriter zint pq
  PUBLIC kv_config Qt6::Widgets Qt6::PrintSupport Qt6::SerialPort Qt6::Network Qt6::Charts SQLite::SQLite3
    ZLIB::ZLIB ${CUPS_LIBRARY})
target_include_directories(kvshop_core PUBLIC ${CUPS_INCLUDE_DIR})
target_link_options(kvshop_core PRIVATE -Wl,--no-undefined)
# Resources are object libraries beside their static library, not inside it.
foreach(res kvapp_resources_1)
  if(TARGET ${res})
    target_sources(kvshop_core PRIVATE $<TARGET_OBJECTS:${res}>)
  endif()
endforeach()
