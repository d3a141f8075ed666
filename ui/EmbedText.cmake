# Writes a C++ source defining `FUNCTION` that returns the text of INPUT, byte for byte.
file(READ "${INPUT}" text HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${text}")
file(WRITE "${OUTPUT}" "#include <string>\nconst std::string& ${FUNCTION}() {\n    static const char bytes[] = {${bytes} 0};\n    static const std::string text(bytes, sizeof bytes - 1);\n    return text;\n}\n")
