# cmake -DPROGRAM=FILE -P linksnowidgets.cmake: fails when the program needs
# Qt Gui or Qt Widgets.
find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${PROGRAM}")
endif()
foreach(library Qt6Gui Qt6Widgets)
  if(dynamic MATCHES "lib${library}\\.so")
    message(FATAL_ERROR "${PROGRAM} needs lib${library}")
  endif()
endforeach()
message(STATUS "${PROGRAM} needs neither Qt Gui nor Qt Widgets")
