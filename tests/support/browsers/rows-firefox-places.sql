-- A profile's places: www.example.org (its about page bookmarked), news.example.com (a search;
-- its sports page bookmarked and visited), online.mybank.com (a site to keep), a report
-- downloaded from files.example.net off the search page, and a default bookmark never visited.
-- Times: PRTime (microseconds since 1970). visit_type 1 link, 2 typed, 7 download.
INSERT INTO moz_origins(id,prefix,host,frecency) VALUES
 (1,'https://','www.example.org',200),(2,'https://','news.example.com',150),(3,'https://','online.mybank.com',180),
 (4,'https://','support.mozilla.org',1),(5,'https://','files.example.net',0);
INSERT INTO moz_places(id,url,title,rev_host,visit_count,hidden,typed,frecency,last_visit_date,guid,foreign_count,url_hash,origin_id) VALUES
 (1,'https://www.example.org/','Example Domain','gro.elpmaxe.www.',2,0,1,200,1798876800000000,'plcAAAAAAA01',0,0,1),
 (2,'https://www.example.org/about','About Example','gro.elpmaxe.www.',1,0,0,120,1798876810000000,'plcAAAAAAA02',1,0,1),
 (3,'https://news.example.com/today','Today''s news','moc.elpmaxe.swen.',1,0,1,150,1798876820000000,'plcAAAAAAA03',0,0,2),
 (4,'https://news.example.com/search?q=secret+medical+question','Results for secret medical question','moc.elpmaxe.swen.',1,0,0,100,1798876830000000,'plcAAAAAAA04',0,0,2),
 (5,'https://online.mybank.com/accounts','My accounts','moc.knabym.enilno.',2,0,1,180,1798876850000000,'plcAAAAAAA05',0,0,3),
 (6,'https://support.mozilla.org/products/firefox','Get Help','gro.allizom.troppus.',0,0,0,1,NULL,'plcAAAAAAA06',1,0,4),
 (7,'https://files.example.net/report.pdf','report.pdf','ten.elpmaxe.selif.',0,0,0,0,1798876835000000,'plcAAAAAAA07',0,0,5),
 (8,'https://news.example.com/sports','Sports','moc.elpmaxe.swen.',1,0,0,140,1798876860000000,'plcAAAAAAA08',1,0,2);
INSERT INTO moz_historyvisits(id,from_visit,place_id,visit_date,visit_type,session,source,triggeringPlaceId) VALUES
 (1,0,1,1798876790000000,2,0,0,NULL),(2,0,1,1798876800000000,2,0,0,NULL),(3,2,2,1798876810000000,1,0,0,NULL),
 (4,0,3,1798876820000000,2,0,0,NULL),(5,4,4,1798876830000000,1,0,0,NULL),(6,0,5,1798876840000000,2,0,0,NULL),
 (7,5,5,1798876850000000,1,0,0,4),(8,5,7,1798876835000000,7,0,0,NULL),(9,0,8,1798876860000000,1,0,0,NULL);
INSERT INTO moz_historyvisits_extra(visit_id,sync_json) VALUES (5,'{}');
INSERT INTO moz_inputhistory(place_id,input,use_count) VALUES (4,'secret',1),(1,'exa',2),(5,'bank',1);
INSERT INTO moz_bookmarks(id,type,fk,parent,position,title,dateAdded,lastModified,guid) VALUES
 (1,2,NULL,0,0,'',1798876700000000,1798876700000000,'root________'),
 (2,2,NULL,1,0,'menu',1798876700000000,1798876700000000,'menu________'),
 (3,2,NULL,1,1,'toolbar',1798876700000000,1798876700000000,'toolbar_____'),
 (4,2,NULL,1,2,'tags',1798876700000000,1798876700000000,'tags________'),
 (5,2,NULL,1,3,'unfiled',1798876700000000,1798876700000000,'unfiled_____'),
 (10,1,2,3,0,'About Example',1798876812000000,1798876812000000,'bmkAAAAAAA10'),
 (11,1,6,2,0,'Get Help',1798876700000000,1798876700000000,'bmkAAAAAAA11'),
 (12,1,8,3,1,'Sports',1798876862000000,1798876862000000,'bmkAAAAAAA12');
INSERT INTO moz_anno_attributes(id,name) VALUES (1,'downloads/metaData'),(2,'downloads/destinationFileURI');
INSERT INTO moz_annos(id,place_id,anno_attribute_id,content,flags,expiration,type,dateAdded,lastModified) VALUES
 (1,7,1,'{"state":1,"deleted":false,"endTime":1798876838500,"fileSize":3520}',0,4,3,1798876838522000,1798876838522000),
 (2,7,2,'file:///C:/Users/Public/Downloads/report.pdf',0,4,3,1798876838524000,1798876838524000);
INSERT INTO moz_places_metadata_search_queries(id,terms) VALUES (1,'secret medical question');
INSERT INTO moz_places_metadata(id,place_id,referrer_place_id,created_at,updated_at,total_view_time,search_query_id) VALUES
 (1,4,3,1798876830000,1798876831000,900,1),(2,1,NULL,1798876800000,1798876801000,700,NULL),
 (3,5,NULL,1798876850000,1798876851000,800,NULL);
INSERT INTO moz_places_extra(place_id,sync_json) VALUES (4,'{}');
