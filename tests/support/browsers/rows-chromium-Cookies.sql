INSERT INTO cookies(creation_utc,host_key,top_frame_site_key,name,value,encrypted_value,path,expires_utc,is_secure,is_httponly,last_access_utc,has_expires,is_persistent,priority,samesite,source_scheme,source_port,last_update_utc,source_type,has_cross_site_ancestor) VALUES
 (13443350000000001,'.example.org','','_ga','',X'76313000',  '/',13474886400000000,1,0,13443350000000001,1,1,1,-1,2,443,13443350000000001,1,0),
 (13443350000000002,'www.example.org','','session','',X'76313001','/',13474886400000000,1,1,13443350000000002,1,1,1,-1,2,443,13443350000000002,1,0),
 (13443350000000003,'news.example.com','','prefs','',X'76313002','/',13474886400000000,1,0,13443350000000003,1,1,1,-1,2,443,13443350000000003,1,0),
 (13443350000000004,'.mybank.com','','auth','',X'76313003','/',13474886400000000,1,1,13443350000000004,1,1,1,-1,2,443,13443350000000004,1,0),
 (13443350000000005,'online.mybank.com','','csrf','',X'76313004','/',13474886400000000,1,1,13443350000000005,1,1,1,-1,2,443,13443350000000005,1,0);
