// Filled in as the report is built.
