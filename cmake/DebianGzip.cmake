# makro_gzip_for_debian(TARGET INPUT OUTPUT)
# Compresses INPUT into OUTPUT as Debian wants documents and manual pages:
# the best compression and no name or time stamp in the header, so the same
# input always gives the same bytes. TARGET is built by default.
function(makro_gzip_for_debian target input output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" makro_gzip ${input} ${output}
    DEPENDS ${input}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
