# Turns the program's PNG files into one C++ source holding their bytes, so the program carries
# its images in its own data and never reads them from disk. Each file is entered under its name
# without ".png"; which name serves which image is written once, in qt/images.cpp.
# Invoked as: cmake -DOUTPUT=<file.cpp> -DFILES=<a.png;b.png;...> -P embed_png.cmake
# A file named in images.cpp but missing here decodes to nothing, like any broken image.
set(body "// Generated from qt/images/*.png by qt/embed_png.cmake; do not edit.\n")
string(APPEND body "#include \"qt/embedded_images.h\"\n\nnamespace {\n")
set(table "")
set(count 0)
foreach(file IN LISTS FILES)
    get_filename_component(name "${file}" NAME_WE)
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR size "${hex_length} / 2")
    if(size EQUAL 0)
        continue()
    endif()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
    string(APPEND body "const unsigned char png_${count}[] = {\n    ${bytes}\n};\n")
    string(APPEND table "    {\"${name}\", png_${count}, ${size}},\n")
    math(EXPR count "${count} + 1")
endforeach()
# The last entry only ends the table, so that it is never empty.
string(APPEND body "}  // namespace\n\nconst EmbeddedPng EMBEDDED_PNGS[] = {\n${table}"
                   "    {\"\", nullptr, 0},\n};\n")
string(APPEND body "const std::size_t EMBEDDED_PNG_COUNT = ${count};\n")
file(WRITE "${OUTPUT}" "${body}")
