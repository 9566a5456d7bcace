# cmake -DINPUT=text -DOUTPUT=source.cpp -DSYMBOL=name -P EmbedText.cmake
# Writes a C++ source defining `extern const char* const SYMBOL` as the file's text.
file(READ "${INPUT}" text)
string(FIND "${text}" ")zedatext\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw string's closing delimiter")
endif()
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; edit that file.\nextern const char* const ${SYMBOL};\nconst char* const ${SYMBOL} = R\"zedatext(${text})zedatext\";\n")
