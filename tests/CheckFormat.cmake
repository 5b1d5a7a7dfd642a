# Every C++ source of the program, its tests, benchmarks and fuzz targets
# formatted as .clang-format says; the files that are not are named.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/timing/*.cpp ${SOURCE_DIR}/timing/*.h
     ${SOURCE_DIR}/journal/*.cpp ${SOURCE_DIR}/journal/*.h ${SOURCE_DIR}/protocol/*.cpp
     ${SOURCE_DIR}/protocol/*.h ${SOURCE_DIR}/starters/*.cpp ${SOURCE_DIR}/starters/*.h
     ${SOURCE_DIR}/settings/*.cpp ${SOURCE_DIR}/settings/*.h ${SOURCE_DIR}/office/*.cpp
     ${SOURCE_DIR}/office/*.h ${SOURCE_DIR}/live/*.cpp ${SOURCE_DIR}/live/*.h
     ${SOURCE_DIR}/results/*.cpp ${SOURCE_DIR}/results/*.h ${SOURCE_DIR}/help/*.cpp
     ${SOURCE_DIR}/help/*.h ${SOURCE_DIR}/platform/*.cpp ${SOURCE_DIR}/platform/*.h
     ${SOURCE_DIR}/platform/win/*.cpp ${SOURCE_DIR}/platform/win/*.h ${SOURCE_DIR}/formats/*.cpp
     ${SOURCE_DIR}/formats/*.h
     ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/bench/*.cpp
     ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/fuzz/*.cpp)
list(SORT sources)
set(unformatted "")
foreach(source ${sources})
    execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${source}
                    WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result
                    OUTPUT_QUIET ERROR_QUIET)
    if(NOT result EQUAL 0)
        list(APPEND unformatted ${source})
    endif()
endforeach()
list(LENGTH sources checked)
if(unformatted)
    list(JOIN unformatted "\n  " names)
    message(FATAL_ERROR "Not formatted as .clang-format says (clang-format -i them):\n  ${names}")
endif()
message(STATUS "${checked} files formatted as .clang-format says")
