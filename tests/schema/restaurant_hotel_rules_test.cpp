// Database rules of the restaurant and hotel tables.
