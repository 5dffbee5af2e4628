# One static library per source folder. Every .cpp/.h of the folder (not its subfolders) belongs to
# it, so adding a file needs no edit here. A folder without sources yet is an interface library.
#   qm_folder_library(<target> QT <Qt modules>... [DEPS <targets>...])
# QT names the Qt modules the folder's own code uses (Core, Gui, Widgets, Sql, ...), DEPS the other
# libraries it includes from: each library declares exactly what it uses. The layering check runs
# before any of them is compiled.
function(qm_folder_library target)
  cmake_parse_arguments(ARG "" "" "QT;DEPS" ${ARGN})
  set(qt_targets)
  foreach(module IN LISTS ARG_QT)
    list(APPEND qt_targets Qt6::${module})
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC ${qt_targets} ${ARG_DEPS})
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    add_dependencies(${target} qm_check_layers)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${qt_targets} ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QM_ALL_LIBRARIES ${target})
endfunction()
