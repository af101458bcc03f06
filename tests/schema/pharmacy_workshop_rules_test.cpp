// Database rules of the pharmacy and workshop tables.
