INSERT INTO moz_cookies(id,originAttributes,name,value,host,path,expiry,lastAccessed,creationTime,isSecure,isHttpOnly,inBrowserElement,sameSite,schemeMap,isPartitionedAttributeSet,updateTime) VALUES
 (1,'','_ga','GA1.2.1','.example.org','/',1830412800000,1798876800000000,1798876800000000,1,0,0,0,2,0,1798876800000000),
 (2,'','session','s1','www.example.org','/',1830412800000,1798876800000000,1798876800000000,1,1,0,0,2,0,1798876800000000),
 (3,'','prefs','dark','news.example.com','/',1830412800000,1798876820000000,1798876820000000,1,0,0,0,2,0,1798876820000000),
 (4,'','auth','t0k3n','.mybank.com','/',1830412800000,1798876840000000,1798876840000000,1,1,0,0,2,0,1798876840000000),
 (5,'','csrf','c5rf','online.mybank.com','/',1830412800000,1798876840000000,1798876840000000,1,1,0,0,2,0,1798876840000000);
