INSERT INTO network_action_predictor(id,user_text,url,number_of_hits,number_of_misses) VALUES
 ('8F1E0B52-0001','secret','https://news.example.com/search?q=secret+medical+question',3,0),
 ('8F1E0B52-0002','onl','https://online.mybank.com/accounts',2,0);
INSERT INTO resource_prefetch_predictor_origin(key,proto) VALUES ('news.example.com',X'0A00'),('online.mybank.com',X'0A00');
INSERT INTO resource_prefetch_predictor_host_redirect(key,proto) VALUES ('news.example.com',X'0A00');
INSERT INTO lcp_critical_path_predictor(key,proto) VALUES ('news.example.com',X'0A00');
