-- A Default profile's history: www.example.org (one page bookmarked), news.example.com (http and
-- https, a search), online.mybank.com (a site to keep), a local file. Times: microseconds since
-- 1601. Transitions: 939524097 typed, 805306368 link, 805306375 form submit.
INSERT INTO urls(id,url,title,visit_count,typed_count,last_visit_time,hidden) VALUES
 (1,'https://www.example.org/','Example Domain',2,1,13443350000000000,0),
 (2,'https://www.example.org/about','About Example',1,0,13443350010000000,0),
 (3,'https://news.example.com/today','Today''s news',1,1,13443350020000000,0),
 (4,'https://news.example.com/search?q=secret+medical+question','Results for secret medical question',1,0,13443350030000000,0),
 (5,'https://online.mybank.com/accounts','My accounts',2,1,13443350050000000,0),
 (6,'http://news.example.com/old','Old news',1,0,13443350060000000,0),
 (7,'file:///C:/Users/Public/notes.txt','notes.txt',1,1,13443350070000000,0);
INSERT INTO visits(id,url,visit_time,from_visit,transition,segment_id,visit_duration,opener_visit,visited_link_id) VALUES
 (1,1,13443349990000000,0,939524097,1,1000,0,0),
 (2,1,13443350000000000,0,939524097,1,1000,0,0),
 (3,2,13443350010000000,2,805306368,0,1000,0,0),
 (4,3,13443350020000000,0,939524097,2,1000,0,1),
 (5,4,13443350030000000,4,805306375,0,1000,0,0),
 (6,5,13443350040000000,0,939524097,3,1000,0,0),
 (7,5,13443350050000000,5,805306368,3,1000,5,2),
 (8,6,13443350060000000,0,805306368,0,1000,0,0),
 (9,7,13443350070000000,0,939524097,0,1000,0,0);
INSERT INTO visit_source(id,source) VALUES (5,1),(6,1);
INSERT INTO keyword_search_terms(keyword_id,url_id,term,normalized_term) VALUES
 (18,4,'secret medical question','secret medical question');
INSERT INTO segments(id,name,url_id) VALUES
 (1,'https://www.example.org/',1),(2,'https://news.example.com/today',3),(3,'https://online.mybank.com/accounts',5);
INSERT INTO segment_usage(id,segment_id,time_slot,visit_count) VALUES
 (1,1,13443321600000000,2),(2,2,13443321600000000,1),(3,3,13443321600000000,2);
-- :visited states: the news page's link shown on example.org, the bank's link shown on the news
-- page, the about page's link on example.org.
INSERT INTO visited_links(id,link_url_id,top_level_url,frame_url,visit_count) VALUES
 (1,3,'https://www.example.org/','https://www.example.org/',1),
 (2,5,'https://news.example.com/today','https://news.example.com/today',1),
 (3,2,'https://www.example.org/','https://www.example.org/',1);
INSERT INTO content_annotations(visit_id,visibility_score,floc_protected_score,categories,page_topics_model_version,annotation_flags,entities,related_searches,search_normalized_url,search_terms,alternative_title,page_language,password_state,has_url_keyed_image) VALUES
 (4,-1,-1,'',-1,0,'','','','','','en',0,0),
 (5,-1,-1,'',-1,0,'','','https://news.example.com/search?q=secret+medical+question','secret medical question','','en',0,0),
 (6,-1,-1,'',-1,0,'','','','','','en',0,0);
INSERT INTO context_annotations(visit_id,context_annotation_flags,duration_since_last_visit,page_end_reason,total_foreground_duration,response_code) VALUES
 (1,0,-1000000,4,750000,200),(4,0,-1000000,4,750000,200),(5,0,-1000000,4,750000,200),(6,0,-1000000,4,750000,200);
INSERT INTO clusters(cluster_id,should_show_on_prominent_ui_surfaces,label,raw_label,triggerability_calculated,originator_cache_guid,originator_cluster_id) VALUES
 (1,1,'medical question','medical question',1,'',0),(2,1,'banking','banking',1,'',0);
INSERT INTO clusters_and_visits(cluster_id,visit_id,score,engagement_score,url_for_deduping,normalized_url,url_for_display) VALUES
 (1,4,1,1,'https://news.example.com/today','https://news.example.com/today','news.example.com/today'),
 (1,5,1,1,'https://news.example.com/search','https://news.example.com/search?q=secret+medical+question','news.example.com/search'),
 (2,6,1,1,'https://online.mybank.com/accounts','https://online.mybank.com/accounts','online.mybank.com/accounts');
INSERT INTO cluster_keywords(cluster_id,keyword,type,score,collections) VALUES
 (1,'secret medical question',1,1,''),(2,'bank',1,1,'');
INSERT INTO cluster_visit_duplicates(visit_id,duplicate_visit_id) VALUES (5,4);
INSERT INTO journeys(journey_id,title,creation_time_micros) VALUES ('j1','Medical question',13443350040000000);
INSERT INTO journey_history_entries(journey_id,visit_timestamp_micros) VALUES
 ('j1',13443350020000000),('j1',13443350030000000);
INSERT INTO journey_continuation_queries(id,journey_id,title,prompt) VALUES (1,'j1','More','secret medical question');
-- A report downloaded from a link on the news page, a statement from the bank.
INSERT INTO downloads(id,guid,current_path,target_path,start_time,received_bytes,total_bytes,state,danger_type,interrupt_reason,hash,end_time,opened,last_access_time,transient,referrer,site_url,embedder_download_data,tab_url,tab_referrer_url,http_method,by_ext_id,by_ext_name,by_web_app_id,etag,last_modified,mime_type,original_mime_type) VALUES
 (1,'5c3baf6a-6921-47ff-b7ec-cc0b1b3661db','C:\Users\Public\Downloads\report.pdf','C:\Users\Public\Downloads\report.pdf',13443350035000000,3520,3520,1,4,0,X'',13443350035100000,0,0,0,'https://news.example.com/today','','','https://news.example.com/today','','','','','','','','application/pdf','application/pdf'),
 (2,'9e1f0c44-0b8a-4a6e-9d1c-2f5b7c3d8e90','C:\Users\Public\Downloads\statement.pdf','C:\Users\Public\Downloads\statement.pdf',13443350055000000,48213,48213,1,4,0,X'',13443350055100000,0,0,0,'','','','https://online.mybank.com/accounts','','','','','','','','application/pdf','application/pdf');
INSERT INTO downloads_url_chains(id,chain_index,url) VALUES
 (1,0,'https://files.example.net/report.pdf'),(2,0,'https://online.mybank.com/statement.pdf');
INSERT INTO downloads_slices(download_id,offset,received_bytes,finished) VALUES (1,0,3520,1);
