// Database rules of the sales and finance tables.
