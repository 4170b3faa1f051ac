-- Icons of the pages; the bookmarked sports page keeps the news site's page icon.
INSERT INTO moz_icons(id,icon_url,fixed_icon_url_hash,width,root,color,expire_ms,flags,data) VALUES
 (1,'https://www.example.org/favicon.ico',0,16,1,NULL,0,0,X'89504E47'),
 (2,'https://news.example.com/favicon.ico',0,16,1,NULL,0,0,X'89504E47'),
 (3,'https://news.example.com/icon-32.png',0,32,0,NULL,0,0,X'89504E47'),
 (4,'https://online.mybank.com/favicon.ico',0,16,1,NULL,0,0,X'89504E47'),
 (5,'https://news.example.com/search-icon.png',0,16,0,NULL,0,0,X'89504E47');
INSERT INTO moz_pages_w_icons(id,page_url,page_url_hash) VALUES
 (1,'https://www.example.org/',0),(2,'https://news.example.com/today',0),
 (3,'https://news.example.com/search?q=secret+medical+question',0),(4,'https://online.mybank.com/accounts',0),
 (5,'https://news.example.com/sports',0),(6,'https://files.example.net/report.pdf',0);
INSERT INTO moz_icons_to_pages(page_id,icon_id,expire_ms) VALUES
 (1,1,0),(2,3,0),(3,5,0),(4,4,0),(5,3,0),(6,3,0);
