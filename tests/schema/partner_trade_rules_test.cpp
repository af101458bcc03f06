// Database rules of the partner and trade tables.
