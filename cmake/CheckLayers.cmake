# The layering check, run as a build step before any library is compiled:
#   cmake -DQM_SOURCE_DIR=<repository root> -P cmake/CheckLayers.cmake
# Every quoted #include of the sources names its folder from the repository root, and goes down
# the layers only:
#   platform/ -> platform/ (Qt and libraries otherwise)
#   common/   -> common/, platform/
#   app/      -> app/, common/, platform/; the subfolders of app/ never include the files of app/
#                itself (the main window and its wiring), and among themselves only go down:
#                  app/data, app/controls       -> no other app folder
#                  app/dialogs                  -> app/data, app/controls
#                  app/billing, files, tray     -> app/data, app/controls, app/dialogs
#   app/data  -> stays on Qt Core and Sql: of the lower layers only platform/files, platform/ini
#                and platform/sql, and no header named by another Qt module (its library links
#                Core and Sql only, so a bare <QWidget> is not found either)
#   survey/   -> survey/ (Qt only)
# Tests, benchmarks and fuzz targets may include any folder, but name it too. Generated headers
# (qmVersion.h) and the moc files of tests are the only bare names.
if(NOT QM_SOURCE_DIR)
  message(FATAL_ERROR "QM_SOURCE_DIR is not set")
endif()

set(allowed_platform "platform")
set(allowed_common "common|platform")
set(allowed_app "app|common|platform")
set(allowed_survey "survey")
set(allowed_tests "app|common|platform|survey|tests|bench")
set(allowed_bench "app|common|platform|bench")
set(allowed_fuzz "common|platform|fuzz")

# The app folders each app folder may use besides itself.
set(app_below_data "")
set(app_below_controls "")
set(app_below_dialogs "data|controls")
set(app_below_billing "data|controls|dialogs")
set(app_below_files "data|controls|dialogs")
set(app_below_tray "data|controls|dialogs")

set(failures)
foreach(top IN ITEMS platform common app survey tests bench fuzz)
  file(GLOB_RECURSE files RELATIVE ${QM_SOURCE_DIR}
       ${QM_SOURCE_DIR}/${top}/*.h ${QM_SOURCE_DIR}/${top}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${QM_SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    get_filename_component(dir ${file} DIRECTORY)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
      if(NOT included MATCHES "/")
        if(NOT included STREQUAL "qmVersion.h" AND NOT included MATCHES "\\.moc$")
          list(APPEND failures "${file}: \"${included}\" does not name its folder")
        endif()
        continue()
      endif()
      string(REGEX MATCH "^[^/]+" target_top "${included}")
      if(NOT target_top MATCHES "^(${allowed_${top}})$")
        list(APPEND failures "${file}: \"${included}\" goes up the layers (${top}/ may not use ${target_top}/)")
        continue()
      endif()
      if(NOT EXISTS ${QM_SOURCE_DIR}/${included})
        list(APPEND failures "${file}: \"${included}\" does not exist")
        continue()
      endif()
      if(top STREQUAL "app" AND NOT dir STREQUAL "app")
        get_filename_component(included_dir ${included} DIRECTORY)
        if(included_dir STREQUAL "app")
          list(APPEND failures "${file}: \"${included}\" belongs to the main program, which ${dir}/ may not use")
        else()
          string(REGEX MATCH "^app/([a-z]+)" _ "${dir}")
          set(from "${CMAKE_MATCH_1}")
          set(to "")
          if(included_dir MATCHES "^app/([a-z]+)")
            set(to "${CMAKE_MATCH_1}")
          endif()
          if(NOT DEFINED app_below_${from})
            list(APPEND failures "${file}: app/${from}/ has no place in the order of the app folders")
          elseif(to AND NOT to STREQUAL from AND (app_below_${from} STREQUAL "" OR NOT to MATCHES "^(${app_below_${from}})$"))
            list(APPEND failures "${file}: \"${included}\" is not below app/${from}/")
          elseif(from STREQUAL "data" AND NOT included_dir MATCHES "^(app/data|platform/files|platform/ini|platform/sql)$")
            list(APPEND failures "${file}: \"${included}\" needs more of Qt than Core and Sql")
          endif()
        endif()
      endif()
    endforeach()
    if(dir STREQUAL "app/data")
      file(STRINGS ${QM_SOURCE_DIR}/${file} qt_lines REGEX "^[ \t]*#[ \t]*include[ \t]*<Qt[A-Za-z]+/")
      foreach(line IN LISTS qt_lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<(Qt[A-Za-z]+)/.*$" "\\1" module "${line}")
        if(NOT module MATCHES "^Qt(Core|Sql)$")
          list(APPEND failures "${file}: includes a header of ${module}, beyond the Qt Core and Sql of the data layer")
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes against the layers:\n  ${text}")
endif()
