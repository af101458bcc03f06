// Database rules of the catalog and inventory tables.
