INSERT INTO moz_formhistory(id,fieldname,value,timesUsed,firstUsed,lastUsed,guid) VALUES
 (1,'searchbar-history','secret medical question',1,1798876830000000,1798876830000000,'frmAAAAAAA01'),
 (2,'fullname','Test Person One',1,1798876790000000,1798876790000000,'frmAAAAAAA02'),
 (3,'fullname','Test Person Two',1,1798876795000000,1798876795000000,'frmAAAAAAA03'),
 (4,'email','one@example.test',1,1798876790000000,1798876790000000,'frmAAAAAAA04'),
 (5,'q','first sample search',1,1798876799000000,1798876799000000,'frmAAAAAAA05');
INSERT INTO moz_sources(id,source) VALUES (1,'https://news.example.com'),(2,'https://forms.example.org');
INSERT INTO moz_history_to_sources(history_id,source_id) VALUES (1,1),(2,2),(3,2);
