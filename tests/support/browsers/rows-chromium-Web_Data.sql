-- One search engine the browser ships with, one it made from the news site's search page; the
-- form entries of a form filled twice and of a search box.
INSERT INTO keywords(id,short_name,keyword,favicon_url,url,safe_for_autoreplace,originating_url,date_created,usage_count,input_encodings,suggest_url,prepopulate_id,created_by_policy,last_modified,sync_guid,alternate_urls) VALUES
 (2,'DuckDuckGo','duckduckgo.com','https://duckduckgo.com/favicon.ico','https://duckduckgo.com/?q={searchTerms}',1,'',0,0,'UTF-8','',92,0,0,'485bf7d3-0215-45af-87dc-538868000092','[]'),
 (18,'Example News','news.example.com','https://news.example.com/favicon.ico','https://news.example.com/search?q={searchTerms}',1,'https://news.example.com/opensearch.xml',13443350030000000,0,'UTF-8','',0,0,13443350030000000,'7d1b4a58-4c37-4f3e-9a67-0d5f0c2e4b11','[]');
INSERT INTO autofill(name,value,value_lower,date_created,date_last_used,count) VALUES
 ('fullname','Test Person One','test person one',1798876794,1798876794,1),
 ('fullname','Test Person Two','test person two',1798876800,1798876800,1),
 ('email','one@example.test','one@example.test',1798876794,1798876794,1),
 ('city','Sample City','sample city',1798876794,1798876794,1),
 ('q','secret medical question','secret medical question',1798876810,1798876810,1);
