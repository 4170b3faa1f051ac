-- The pages' icons; the news page of today is bookmarked (Bookmarks), so its icon stays.
INSERT INTO favicons(id,url,icon_type) VALUES
 (1,'https://www.example.org/favicon.ico',1),(2,'https://news.example.com/favicon.ico',1),(3,'https://online.mybank.com/favicon.ico',1);
INSERT INTO favicon_bitmaps(id,icon_id,last_updated,image_data,width,height) VALUES
 (1,1,13443350000000000,X'89504E47',16,16),(2,2,13443350020000000,X'89504E47',16,16),(3,3,13443350040000000,X'89504E47',16,16);
INSERT INTO icon_mapping(id,page_url,icon_id) VALUES
 (1,'https://www.example.org/',1),(2,'https://www.example.org/about',1),(3,'https://news.example.com/today',2),
 (4,'https://news.example.com/search?q=secret+medical+question',2),(5,'https://online.mybank.com/accounts',3);
