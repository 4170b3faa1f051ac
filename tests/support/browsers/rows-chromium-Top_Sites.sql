INSERT INTO top_sites(url,url_rank,title) VALUES
 ('https://www.example.org/',0,'Example Domain'),('https://news.example.com/today',1,'Today''s news'),
 ('https://online.mybank.com/accounts',2,'My accounts'),('https://chrome.google.com/webstore?hl=en',3,'Web Store');
