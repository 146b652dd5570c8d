// The files that travel inside the executable. Each one is described by an
// EmbeddedFile record (velmo/resources/embedded_resources.h): the address of
// its first byte and its size. The bytes themselves sit in read-only data and
// are used in place.

  .macro embed symbol, file
  .section .rodata.\symbol\()_bytes, "a"
  .balign 16
\symbol\()_bytes:
  .incbin "\file"
\symbol\()_end:

  .section .data.rel.ro.\symbol, "aw"
  .balign 8
  .globl \symbol
  .type \symbol, @object
  .size \symbol, 16
\symbol:
  .8byte \symbol\()_bytes
  .8byte \symbol\()_end - \symbol\()_bytes
  .endm

  embed velmo_resource_archive, "resource_archive.zip"

// The assembler finds the templates by file name in templates/.
#define VELMO_BUILTIN_TEMPLATE(symbol, file) embed symbol, file
#include "velmo/resources/builtin_template_list.inc"
#undef VELMO_BUILTIN_TEMPLATE

  .section .note.GNU-stack, "", @progbits
