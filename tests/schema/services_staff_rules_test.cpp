// Database rules of the services and staff tables.
