# Runs the install step into a scratch prefix and checks that every installed file is in place.
# -DQM_BUILD_DIR=<build folder> -DQM_PREFIX=<scratch prefix> -DQM_BINDIR=<bin> -DQM_DATADIR=<share>
file(REMOVE_RECURSE ${QM_PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${QM_BUILD_DIR} --prefix ${QM_PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(f ${QM_BINDIR}/qmz ${QM_BINDIR}/kluuninstallqmz
          ${QM_BINDIR}/qmz.qmd ${QM_BINDIR}/qmz.qmv
          ${QM_DATADIR}/icons/hicolor/scalable/apps/quillmark.svg)
  if(NOT EXISTS ${QM_PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(READ ${QM_PREFIX}/${QM_DATADIR}/icons/hicolor/scalable/apps/quillmark.svg icon LIMIT 4096)
if(NOT icon MATCHES "<svg")
  message(FATAL_ERROR "the installed icon is no SVG")
endif()
file(REMOVE_RECURSE ${QM_PREFIX})
message(STATUS "install layout checked")
