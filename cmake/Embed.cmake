# Turns a binary file into a C++ source defining a byte array, at build time.
# pelmora_embed(<out.cpp> <input> <symbol> <depends-target>)
function(pelmora_embed out input symbol)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${input} -DOUT=${out} -DSYM=${symbol}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedScript.cmake
    DEPENDS ${input} ${CMAKE_SOURCE_DIR}/cmake/EmbedScript.cmake ${ARGN}
    VERBATIM)
endfunction()
