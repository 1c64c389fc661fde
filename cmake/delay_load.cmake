# A system DLL that `target` links to, loaded by the process only at its first call rather than
# at start. MSVC's linker does this itself; with mingw-w64 the delay-load import library is made
# at configure time from the toolchain's own import library (its list of exports) with dlltool.
function(lumivo_delay_load target dll)
    if(MSVC)
        target_link_libraries(${target} PUBLIC ${dll} delayimp)
        target_link_options(${target} INTERFACE /DELAYLOAD:${dll}.dll)
        return()
    endif()
    find_library(lumivo_${dll}_import_lib NAMES lib${dll}.a REQUIRED)
    set(folder ${CMAKE_BINARY_DIR}/delay_load)
    set(def ${folder}/${dll}.def)
    set(lib ${folder}/lib${dll}_delay.a)
    if(NOT EXISTS ${lib})
        file(MAKE_DIRECTORY ${folder})
        execute_process(COMMAND ${CMAKE_NM} ${lumivo_${dll}_import_lib}
                        OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
        string(REGEX MATCHALL "I __imp_[A-Za-z0-9_]+" imports "${symbols}")
        list(TRANSFORM imports REPLACE "^I __imp_" "")
        list(REMOVE_DUPLICATES imports)
        list(JOIN imports "\n" exports)
        file(WRITE ${def} "LIBRARY ${dll}.dll\nEXPORTS\n${exports}\n")
        execute_process(COMMAND ${CMAKE_DLLTOOL} -d ${def} -y ${lib} -D ${dll}.dll
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
    target_link_libraries(${target} PUBLIC ${lib})
endfunction()
