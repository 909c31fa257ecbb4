# qv_copy_pdfium_vendor(TARGET): after TARGET builds, copies the fetched PDFium library
# (vendor-cache/libpdfium.so, see scripts/fetch-vendor.sh) into the "vendor" folder beside it,
# where the program loads it at run time. Without a fetched copy PDF work fails cleanly.
function(qv_copy_pdfium_vendor target)
  set(cached ${PROJECT_SOURCE_DIR}/vendor-cache/libpdfium.so)
  if(NOT EXISTS ${cached})
    message(WARNING "vendor-cache/libpdfium.so is missing: run scripts/fetch-vendor.sh; PDF work will fail")
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/vendor
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${cached} $<TARGET_FILE_DIR:${target}>/vendor/libpdfium.so
    VERBATIM)
endfunction()
