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

  embed velmo_codelite_project_template, "templates/codelite_project_template.project"
  embed velmo_codelite_workspace_template, "templates/codelite_workspace_template.workspace"
  embed velmo_main_template_cs, "templates/main_template.cs"
  embed velmo_solution_template_cpp, "templates/solution_template.cpp"
  embed velmo_solution_template_cs, "templates/solution_template.cs"
  embed velmo_test_template_cs, "templates/test_template.cs"
  embed velmo_topcoder_serialize_h, "templates/topcoder_serialize.h"
  embed velmo_topcoder_solution_template_cpp, "templates/topcoder_solution_template.cpp"
  embed velmo_topcoder_solution_template_cs, "templates/topcoder_solution_template.cs"
  embed velmo_vs_common_props, "templates/vs_common.props"
  embed velmo_main_template_cpp, "templates/main_template.cpp"
  embed velmo_test_template_cpp, "templates/test_template.cpp"

  .section .note.GNU-stack, "", @progbits
