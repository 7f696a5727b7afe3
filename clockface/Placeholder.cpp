namespace vesper { int placeholder_ = 0; }
