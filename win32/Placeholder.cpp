namespace vesper::win { int placeholder_ = 0; }
