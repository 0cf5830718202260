# One switch for the whole tree: a sanitized build instruments our code and the tests alike, and
# any undefined behaviour stops the test that hit it instead of scrolling past.
if(QUARRIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
