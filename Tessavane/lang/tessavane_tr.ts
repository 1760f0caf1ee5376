<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr" sourcelanguage="en">
<context>
    <name>AckAlarmDialog</name>
    <message>
        <source>Acknowledge the alarm</source>
        <translation>Alarmı onayla</translation>
    </message>
    <message>
        <source>Do you really want to acknowledge this alarm?</source>
        <translation>Bu alarmı gerçekten onaylamak istiyor musunuz?</translation>
    </message>
    <message>
        <source>Add a Message</source>
        <translation>Mesaj Ekle</translation>
    </message>
    <message>
        <source>Modify acknowledge message</source>
        <translation>Onay mesajını değiştir</translation>
    </message>
    <message>
        <source>Enter a new acknowledge message</source>
        <translation>Yeni bir onay mesajı girin</translation>
    </message>
    <message>
        <source>The message is too long to be sent. Please shorten it.</source>
        <translation>Mesaj gönderilemeyecek kadar uzun. Lütfen kısaltın.</translation>
    </message>
    <message>
        <source>Not connected to the server. The acknowledgement was not sent.</source>
        <translation>Sunucuya bağlı değil. Alarm onayı gönderilmedi.</translation>
    </message>
</context>
<context>
    <name>ActiveAlarmModelManager</name>
    <message>
        <source>State</source>
        <translation>Durum</translation>
    </message>
    <message>
        <source>Acknowledger</source>
        <translation>Onaylayan</translation>
    </message>
    <message>
        <source>Ack Message</source>
        <translation>Onay Mesajı</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>Kimlik</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>İstasyon</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Class</source>
        <translation>Sınıf</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Ad</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Açıklama</translation>
    </message>
    <message>
        <source>Data Value</source>
        <translation>Veri Değeri</translation>
    </message>
    <message>
        <source>Tag Name</source>
        <translation>Etiket Adı</translation>
    </message>
    <message>
        <source>Event Time</source>
        <translation>Olay Zamanı</translation>
    </message>
    <message>
        <source>[IDL] ALARM IDLE</source>
        <translation>[IDL] ALARM BOŞTA</translation>
    </message>
    <message>
        <source>[ACK] ALARM ACKNOWLEDGED</source>
        <translation>[ACK] ALARM ONAYLANDI</translation>
    </message>
    <message>
        <source>[TRG] ALARM TRIGGERED</source>
        <translation>[TRG] ALARM TETİKLENDİ</translation>
    </message>
</context>
<context>
    <name>ActiveAlarmsFilterModel</name>
    <message>
        <source>State</source>
        <translation>Durum</translation>
    </message>
    <message>
        <source>Acknowledger</source>
        <translation>Onaylayan</translation>
    </message>
    <message>
        <source>Ack Message</source>
        <translation>Onay Mesajı</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>Kimlik</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>İstasyon</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Class</source>
        <translation>Sınıf</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Ad</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Açıklama</translation>
    </message>
    <message>
        <source>Data Value</source>
        <translation>Veri Değeri</translation>
    </message>
    <message>
        <source>Tag Name</source>
        <translation>Etiket Adı</translation>
    </message>
    <message>
        <source>Event Time</source>
        <translation>Olay Zamanı</translation>
    </message>
    <message>
        <source>ALARM TRIGGERED</source>
        <translation>ALARM TETİKLENDİ</translation>
    </message>
</context>
<context>
    <name>ActiveAlarmsWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>background-color: #234F7D;
color: rgb(255, 255, 255);</source>
        <translation>background-color: #234F7D;
color: rgb(255, 255, 255);</translation>
    </message>
    <message>
        <source>border: 0px;</source>
        <translation>border: 0px;</translation>
    </message>
    <message>
        <source>Filter Alarms</source>
        <translation>Alarmları Süz</translation>
    </message>
    <message>
        <source>Export to Html</source>
        <translation>Html Olarak Dışa Aktar</translation>
    </message>
    <message>
        <source>QToolButton{border: none; background: none; color: black; font: 12px &quot;Arial&quot;;}
QToolButton:checked{border: none; background: none; color: black; font: 12px &quot;Arial&quot;;}
QToolButton:hover{background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 rgba(255, 254, 228, 255), stop:0.4 rgba(255, 233, 168, 255), stop:0.42 rgba(255, 215, 103, 255), stop:1 rgba(255, 230, 159, 255));}
QToolButton:pressed{background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 rgba(255, 217, 170, 255), stop:0.4 rgba(255, 187, 110, 255), stop:0.42 rgba(255, 171, 63, 255), stop:1 rgba(254, 225, 122, 255));}</source>
        <translation>QToolButton{border: none; background: none; color: black; font: 12px &quot;Arial&quot;;}
QToolButton:checked{border: none; background: none; color: black; font: 12px &quot;Arial&quot;;}
QToolButton:hover{background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 rgba(255, 254, 228, 255), stop:0.4 rgba(255, 233, 168, 255), stop:0.42 rgba(255, 215, 103, 255), stop:1 rgba(255, 230, 159, 255));}
QToolButton:pressed{background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 rgba(255, 217, 170, 255), stop:0.4 rgba(255, 187, 110, 255), stop:0.42 rgba(255, 171, 63, 255), stop:1 rgba(254, 225, 122, 255));}</translation>
    </message>
    <message>
        <source>Export to Xml</source>
        <translation>Xml Olarak Dışa Aktar</translation>
    </message>
    <message>
        <source>Export to Excel</source>
        <translation>Excel Olarak Dışa Aktar</translation>
    </message>
    <message>
        <source>Export to CSV</source>
        <translation>CSV Olarak Dışa Aktar</translation>
    </message>
    <message>
        <source>Disable Alarm Sound</source>
        <translation>Alarm Sesini Kapat</translation>
    </message>
    <message>
        <source>Acknowledge the alarm</source>
        <translation>Alarmı onayla</translation>
    </message>
    <message>
        <source>Open station page</source>
        <translation>İstasyon sayfasını aç</translation>
    </message>
    <message>
        <source>Modify acknowledge message</source>
        <translation>Onay mesajını değiştir</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Durum</translation>
    </message>
    <message>
        <source>Acknowledger</source>
        <translation>Onaylayan</translation>
    </message>
    <message>
        <source>Ack Message</source>
        <translation>Onay Mesajı</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>Kimlik</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>İstasyon</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Class</source>
        <translation>Sınıf</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Ad</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Açıklama</translation>
    </message>
    <message>
        <source>Data Value</source>
        <translation>Veri Değeri</translation>
    </message>
    <message>
        <source>Tag Name</source>
        <translation>Etiket Adı</translation>
    </message>
    <message>
        <source>Event Time</source>
        <translation>Olay Zamanı</translation>
    </message>
    <message>
        <source>CSV File (*.csv)</source>
        <translation>CSV Dosyası (*.csv)</translation>
    </message>
    <message>
        <source>XLSX File (*.xlsx)</source>
        <translation>XLSX Dosyası (*.xlsx)</translation>
    </message>
    <message>
        <source>XML File (*.xml)</source>
        <translation>XML Dosyası (*.xml)</translation>
    </message>
    <message>
        <source>HTML File (*.html)</source>
        <translation>HTML Dosyası (*.html)</translation>
    </message>
</context>
<context>
    <name>AddNewChartDialog</name>
    <message>
        <source>Add New Plot</source>
        <translation>Yeni Grafik Ekle</translation>
    </message>
    <message>
        <source>Add a new plot showing values of previous</source>
        <translation>Şu kadar önceki değerleri gösteren yeni bir grafik ekle:</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Dakika</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Saat</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>Gün</translation>
    </message>
    <message>
        <source>Weeks</source>
        <translation>Hafta</translation>
    </message>
    <message>
        <source>Months</source>
        <translation>Ay</translation>
    </message>
    <message>
        <source>Years</source>
        <translation>Yıl</translation>
    </message>
    <message>
        <source>of main plot</source>
        <translation>ana grafiğe göre</translation>
    </message>
</context>
<context>
    <name>AddNewFilterDialog</name>
    <message>
        <source>Add New Filter</source>
        <translation>Yeni Süzgeç Ekle</translation>
    </message>
    <message>
        <source>Enter a name for the new filter</source>
        <translation>Yeni süzgeç için bir ad girin</translation>
    </message>
    <message>
        <source>Filter Name:</source>
        <translation>Süzgeç Adı:</translation>
    </message>
</context>
<context>
    <name>AlarmColumnsWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>AlarmLogID</source>
        <translation>AlarmKayıtNo</translation>
    </message>
    <message>
        <source>AlarmId</source>
        <translation>AlarmNo</translation>
    </message>
    <message>
        <source>Data Value</source>
        <translation>Veri Değeri</translation>
    </message>
    <message>
        <source>TriggerTime</source>
        <translation>TetiklenmeZamanı</translation>
    </message>
    <message>
        <source>AckTime</source>
        <translation>OnayZamanı</translation>
    </message>
    <message>
        <source>RecovTime</source>
        <translation>DüzelmeZamanı</translation>
    </message>
    <message>
        <source>LogTime</source>
        <translation>KayıtZamanı</translation>
    </message>
</context>
<context>
    <name>AlarmFilterWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Selected Alarms</source>
        <translation>Seçili Alarmlar</translation>
    </message>
    <message>
        <source>Alarms...</source>
        <translation>Alarmlar...</translation>
    </message>
    <message>
        <source>Alarms Under Class</source>
        <translation>Sınıftaki Alarmlar</translation>
    </message>
</context>
<context>
    <name>AlarmMonitor</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>AlarmReporting</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>     ALARM LOGS</source>
        <translation>     ALARM KAYITLARI</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Geri</translation>
    </message>
    <message>
        <source>Filter By</source>
        <translation>Süzme Ölçütü</translation>
    </message>
    <message>
        <source>Alarm ID</source>
        <translation>Alarm No</translation>
    </message>
    <message>
        <source>Alarm Name</source>
        <translation>Alarm Adı</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Açıklama</translation>
    </message>
    <message>
        <source>Class</source>
        <translation>Sınıf</translation>
    </message>
    <message>
        <source>Hide alarms with empty field</source>
        <translation>Boş alanı olan alarmları gizle</translation>
    </message>
    <message>
        <source>Add Selected Alarms</source>
        <translation>Seçili Alarmları Ekle</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Listeyi Temizle</translation>
    </message>
    <message>
        <source>Start Reporting</source>
        <translation>Raporlamayı Başlat</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>Aralık</translation>
    </message>
    <message>
        <source>Within the Last</source>
        <translation>Son</translation>
    </message>
    <message>
        <source>On Time/Date</source>
        <translation>Zamanda/Tarihte</translation>
    </message>
    <message>
        <source>Between:</source>
        <translation>Arasında:</translation>
    </message>
    <message>
        <source>dd.MM.yyyy hh:mm</source>
        <translation>dd.MM.yyyy hh:mm</translation>
    </message>
    <message>
        <source>and</source>
        <translation>ve</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Dakika</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Saat</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>Gün</translation>
    </message>
    <message>
        <source>Weeks</source>
        <translation>Hafta</translation>
    </message>
    <message>
        <source>Months</source>
        <translation>Ay</translation>
    </message>
    <message>
        <source>Years</source>
        <translation>Yıl</translation>
    </message>
    <message>
        <source>This        + </source>
        <translation>Bu        + </translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Dakika</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Saat</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Gün</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Hafta</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Ay</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Yıl</translation>
    </message>
    <message>
        <source>hh:00 / dd.MM.yyyy</source>
        <translation>hh:00 / dd.MM.yyyy</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Uygula</translation>
    </message>
    <message>
        <source>Save This
 Filter</source>
        <translation>Bu Süzgeci
 Kaydet</translation>
    </message>
    <message>
        <source>Export to Html</source>
        <translation>Html Olarak Dışa Aktar</translation>
    </message>
    <message>
        <source>Export to Xml</source>
        <translation>Xml Olarak Dışa Aktar</translation>
    </message>
    <message>
        <source>Export to Excel</source>
        <translation>Excel Olarak Dışa Aktar</translation>
    </message>
    <message>
        <source>Export to CSV</source>
        <translation>CSV Olarak Dışa Aktar</translation>
    </message>
    <message>
        <source>The alarms before the oldest one shown; Apply shows the newest again</source>
        <translation>Gösterilen en eski alarmdan önceki alarmlar; Uygula en yenileri yeniden gösterir</translation>
    </message>
    <message>
        <source>&lt;&lt; Older Alarms</source>
        <translation>&lt;&lt; Daha Eski Alarmlar</translation>
    </message>
</context>
<context>
    <name>AlarmSelectDialog</name>
    <message>
        <source>Add Alarms to List</source>
        <translation>Listeye Alarm Ekle</translation>
    </message>
    <message>
        <source>Add  &gt;</source>
        <translation>Ekle  &gt;</translation>
    </message>
    <message>
        <source>&lt; Remove</source>
        <translation>&lt; Çıkar</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Tamam</translation>
    </message>
    <message>
        <source>Class</source>
        <translation>Sınıf</translation>
    </message>
    <message>
        <source>AlarmName</source>
        <translation>AlarmAdı</translation>
    </message>
    <message>
        <source>Delete Alarm</source>
        <translation>Alarmı Sil</translation>
    </message>
</context>
<context>
    <name>AlarmlistDialog</name>
    <message>
        <source>Select Alarms</source>
        <translation>Alarm Seç</translation>
    </message>
    <message>
        <source>Write alarm name to filter</source>
        <translation>Süzmek için alarm adını yazın</translation>
    </message>
    <message>
        <source>Check/Uncheck All</source>
        <translation>Tümünü İşaretle/Kaldır</translation>
    </message>
    <message>
        <source>Add/Remove tags to list</source>
        <translation>Listeye etiket ekle/çıkar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Kapat</translation>
    </message>
</context>
<context>
    <name>Calculator</name>
    <message>
        <source>Syntax error</source>
        <translation>Sözdizimi hatası</translation>
    </message>
    <message>
        <source>Syntax error: Missing parenthesis</source>
        <translation>Sözdizimi hatası: Eksik parantez</translation>
    </message>
    <message>
        <source>Error: Divide by zero</source>
        <translation>Hata: Sıfıra bölme</translation>
    </message>
    <message>
        <source>Error: This formula makes an infinite loop</source>
        <translation>Hata: Bu formül sonsuz bir döngü oluşturuyor</translation>
    </message>
    <message>
        <source>Syntax Error: Unknown function %1</source>
        <translation>Sözdizimi Hatası: Bilinmeyen işlev %1</translation>
    </message>
    <message>
        <source>%1 at position %2</source>
        <translation>%1 (konum %2)</translation>
    </message>
    <message>
        <source>Error: Tag %1 is gone</source>
        <translation>Hata: %1 etiketi artık yok</translation>
    </message>
</context>
<context>
    <name>Comm</name>
    <message>
        <source>There is a newer client version
Do you want to download it now?</source>
        <translation>İstemcinin daha yeni bir sürümü var
Şimdi indirmek ister misiniz?</translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation>Alarmlar</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>Raporlar</translation>
    </message>
    <message>
        <source>Webview</source>
        <translation>Web Görünümü</translation>
    </message>
    <message>
        <source>The server sent a message of %1 bytes, more than the %2 bytes the client accepts.</source>
        <translation>Sunucu %1 baytlık bir ileti gönderdi; istemcinin kabul ettiği en fazla %2 bayttır.</translation>
    </message>
    <message>
        <source>The server sent more data than the client can hold.</source>
        <translation>Sunucu, istemcinin tutabileceğinden fazla veri gönderdi.</translation>
    </message>
    <message>
        <source>Part %1 of %2 of the project download does not unpack to the %3 bytes its size word announces.</source>
        <translation>Proje indirmesinin %1/%2 parçası, boyut sözcüğünün bildirdiği %3 bayta açılmıyor.</translation>
    </message>
    <message>
        <source>Part %1 of %2 of the project download arrived cut short.</source>
        <translation>Proje indirmesinin %1/%2 parçası kesik geldi.</translation>
    </message>
    <message>
        <source>The trend request was dropped before its answer came.</source>
        <translation>Trend isteği yanıtı gelmeden düşürüldü.</translation>
    </message>
    <message>
        <source>The file %1 was not requested: the client is not logged in to the server.</source>
        <translation>%1 dosyası istenmedi: istemci sunucuda oturum açmış değil.</translation>
    </message>
    <message>
        <source>The trend request was not sent: the client is not logged in to the server.</source>
        <translation>Trend isteği gönderilmedi: istemci sunucuda oturum açmış değil.</translation>
    </message>
    <message>
        <source>The server did not answer the trend request within %1 s.</source>
        <translation>Sunucu trend isteğini %1 sn içinde yanıtlamadı.</translation>
    </message>
    <message>
        <source>No part of the file %1 came from the server for %2 s; the request was ended.</source>
        <translation>%1 dosyasının hiçbir parçası %2 sn boyunca sunucudan gelmedi; istek sonlandırıldı.</translation>
    </message>
    <message>
        <source>No answer from the server within %1 s.</source>
        <translation>Sunucudan %1 sn içinde yanıt gelmedi.</translation>
    </message>
    <message>
        <source>Not asked: the client is not logged in to the server.</source>
        <translation>İstenmedi: istemci sunucuya giriş yapmış değil.</translation>
    </message>
    <message>
        <source>No part of the project download came from the server for %1 s.</source>
        <translation>Proje indirmesinin hiçbir parçası %1 sn boyunca sunucudan gelmedi.</translation>
    </message>
    <message>
        <source>The connection ended before the answer came.</source>
        <translation>Yanıt gelmeden bağlantı sona erdi.</translation>
    </message>
    <message>
        <source>The server&apos;s certificate could not be verified: %1</source>
        <translation>Sunucunun sertifikası doğrulanamadı: %1</translation>
    </message>
    <message>
        <source>Part %1 of %2 of the file %3 does not unpack to the %4 bytes its size word announces; the request was ended.</source>
        <translation>%3 dosyasının %1/%2 parçası, boyut sözcüğünün bildirdiği %4 bayta açılmıyor; istek sonlandırıldı.</translation>
    </message>
    <message>
        <source>A part of the file %1 arrived cut short; the request was ended.</source>
        <translation>%1 dosyasının bir parçası kesik geldi; istek sonlandırıldı.</translation>
    </message>
    <message>
        <source>Part %1 of %2 of the trend answer does not unpack to the %3 bytes its size word announces.</source>
        <translation>Trend yanıtının %1/%2 parçası, boyut sözcüğünün bildirdiği %3 bayta açılmıyor.</translation>
    </message>
    <message>
        <source>A part of the trend answer arrived cut short.</source>
        <translation>Trend yanıtının bir parçası kesik geldi.</translation>
    </message>
    <message>
        <source>The trend transfer was ended: no part of it came for %1 s.</source>
        <translation>Trend aktarımı sonlandırıldı: %1 sn boyunca hiçbir parçası gelmedi.</translation>
    </message>
</context>
<context>
    <name>ConnectionLostDialog</name>
    <message>
        <source>Dialog</source>
        <translation>İletişim Kutusu</translation>
    </message>
    <message>
        <source>Connection Lost</source>
        <translation>Bağlantı Koptu</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Kapat</translation>
    </message>
</context>
<context>
    <name>CoreApp</name>
    <message>
        <source>Connection lost. Trying to connect server %1 on port %2 </source>
        <translation>Bağlantı koptu. %1 sunucusuna %2 bağlantı noktasından bağlanılmaya çalışılıyor </translation>
    </message>
    <message>
        <source>Connecting server %1 on port %2</source>
        <translation>%1 sunucusuna %2 bağlantı noktasından bağlanılıyor</translation>
    </message>
    <message>
        <source>Sentrova Client  -  %1</source>
        <translation>Sentrova İstemcisi  -  %1</translation>
    </message>
    <message>
        <source>The project download is larger than %1 MB; refused.</source>
        <translation>Proje indirmesi %1 MB&apos;tan büyük; reddedildi.</translation>
    </message>
    <message>
        <source>The trend answer is larger than %1 MB; refused.</source>
        <translation>Trend yanıtı %1 MB&apos;tan büyük; reddedildi.</translation>
    </message>
    <message>
        <source>The definitions file %1 does not parse: %2</source>
        <translation>%1 tanım dosyası çözümlenemiyor: %2</translation>
    </message>
    <message>
        <source>The definitions file %1 named by the project settings is missing or unreadable.</source>
        <translation>Proje ayarlarının adını verdiği %1 tanım dosyası yok ya da okunamıyor.</translation>
    </message>
    <message>
        <source>The project download announces %1 parts; the client takes 1 to %2.</source>
        <translation>Proje indirmesi %1 parça bildiriyor; istemci 1 ile %2 arası parça kabul eder.</translation>
    </message>
    <message>
        <source>Part %1 of the project download does not fit a transfer of %2 parts.</source>
        <translation>Proje indirmesinin %1. parçası %2 parçalık bir aktarıma uymuyor.</translation>
    </message>
    <message>
        <source>The trend answer arrived broken; refused.</source>
        <translation>Trend yanıtı bozuk geldi; reddedildi.</translation>
    </message>
    <message>
        <source>The file %1 from the server is larger than %2 MB; refused.</source>
        <translation>Sunucudan gelen %1 dosyası %2 MB&apos;tan büyük; reddedildi.</translation>
    </message>
    <message>
        <source>The file %1 from the server arrived broken; refused.</source>
        <translation>Sunucudan gelen %1 dosyası bozuk geldi; reddedildi.</translation>
    </message>
    <message>
        <source>The file %1 from the server could not be saved in the project folder.</source>
        <translation>Sunucudan gelen %1 dosyası proje klasörüne kaydedilemedi.</translation>
    </message>
    <message>
        <source>Component package refused: the name %1 is not a plain &quot;.comx&quot; file name.</source>
        <translation>Bileşen paketi reddedildi: %1 adı düz bir &quot;.comx&quot; dosya adı değil.</translation>
    </message>
    <message>
        <source>Component package %1 could not be loaded; its objects keep the load-error image.</source>
        <translation>%1 bileşen paketi yüklenemedi; nesneleri yükleme hatası görüntüsünü korur.</translation>
    </message>
    <message>
        <source>The connection ended before the file %1 arrived.</source>
        <translation>%1 dosyası gelmeden bağlantı kesildi.</translation>
    </message>
    <message>
        <source>The connection ended before the trend answer came.</source>
        <translation>Trend yanıtı gelmeden bağlantı sona erdi.</translation>
    </message>
    <message>
        <source>The server runs project version %1; this station still shows version %2. Version %1 could not be loaded: %3</source>
        <translation>Sunucu %1 proje sürümünü çalıştırıyor; bu istasyon hâlâ %2 sürümünü gösteriyor. %1 sürümü yüklenemedi: %3</translation>
    </message>
    <message>
        <source>Value writes from this station are refused until version %1 is loaded. The client asks the server for it again every few seconds.</source>
        <translation>%1 sürümü yüklenene kadar bu istasyondan değer yazma reddedilir. İstemci birkaç saniyede bir sunucudan bu sürümü yeniden ister.</translation>
    </message>
    <message>
        <source>The server runs project version %1, which could not be loaded: %2</source>
        <translation>Sunucu %1 proje sürümünü çalıştırıyor; bu sürüm yüklenemedi: %2</translation>
    </message>
    <message>
        <source>No project is shown. The client asks the server for it again every few seconds.</source>
        <translation>Hiçbir proje gösterilmiyor. İstemci birkaç saniyede bir sunucudan projeyi yeniden ister.</translation>
    </message>
    <message>
        <source>The connection ended before the download was complete.</source>
        <translation>Bağlantı, indirme tamamlanmadan sona erdi.</translation>
    </message>
    <message>
        <source>The file %1 was not kept: the server runs project version %2, not version %3 shown here.</source>
        <translation>%1 dosyası saklanmadı: sunucu %2 proje sürümünü çalıştırıyor, burada gösterilen %3 sürümünü değil.</translation>
    </message>
    <message>
        <source>Your rights changed: the pages are being prepared again.</source>
        <translation>Yetkileriniz değişti: sayfalar yeniden hazırlanıyor.</translation>
    </message>
    <message>
        <source>The server speaks protocol version %1; this client speaks version %2.</source>
        <translation>Sunucu %1 protokol sürümünü konuşuyor; bu istemci %2 sürümünü konuşuyor.</translation>
    </message>
    <message>
        <source>The server announced project version 0: it has no project to serve.</source>
        <translation>Sunucu 0 proje sürümünü bildirdi: sunacağı bir proje yok.</translation>
    </message>
    <message>
        <source>The session ended before the server confirmed the writes to %1: the values may not have been written.</source>
        <translation>Oturum, sunucu %1 etiketlerine yazılanları onaylamadan sona erdi: değerler yazılmamış olabilir.</translation>
    </message>
</context>
<context>
    <name>DataRangeWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>CONDITION</source>
        <translation>KOŞUL</translation>
    </message>
    <message>
        <source>No Condition</source>
        <translation>Koşul Yok</translation>
    </message>
    <message>
        <source>VALUE is
equal to LIMIT</source>
        <translation>DEĞER
SINIRA eşit</translation>
    </message>
    <message>
        <source>VALUE is equal to LIMIT</source>
        <translation>DEĞER SINIRA eşit</translation>
    </message>
    <message>
        <source>VALUE is
NOT equal to LIMIT</source>
        <translation>DEĞER
SINIRA eşit DEĞİL</translation>
    </message>
    <message>
        <source>VALUE is NOT equal to LIMIT</source>
        <translation>DEĞER SINIRA eşit DEĞİL</translation>
    </message>
    <message>
        <source>VALUE is
smaller than LIMIT</source>
        <translation>DEĞER
SINIRDAN küçük</translation>
    </message>
    <message>
        <source>VALUE is smaller than LIMIT</source>
        <translation>DEĞER SINIRDAN küçük</translation>
    </message>
    <message>
        <source>VALUE is
greater than LIMIT</source>
        <translation>DEĞER
SINIRDAN büyük</translation>
    </message>
    <message>
        <source>VALUE is greater than LIMIT</source>
        <translation>DEĞER SINIRDAN büyük</translation>
    </message>
    <message>
        <source>VALUE is
in RANGE</source>
        <translation>DEĞER
ARALIKTA</translation>
    </message>
    <message>
        <source>VALUE is in RANGE</source>
        <translation>DEĞER ARALIKTA</translation>
    </message>
    <message>
        <source>VALUE is
out of RANGE</source>
        <translation>DEĞER
ARALIK DIŞINDA</translation>
    </message>
    <message>
        <source>LIMIT</source>
        <translation>SINIR</translation>
    </message>
    <message>
        <source>RANGE</source>
        <translation>ARALIK</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Başlangıç</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bitiş</translation>
    </message>
</context>
<context>
    <name>DbQueryTextItem</name>
    <message>
        <source>Loading...</source>
        <translation>Yükleniyor...</translation>
    </message>
</context>
<context>
    <name>DetachDialog</name>
    <message>
        <source>Dialog</source>
        <translation>İletişim Kutusu</translation>
    </message>
    <message>
        <source>Chart Data</source>
        <translation>Grafik Verisi</translation>
    </message>
</context>
<context>
    <name>DisableOverlay</name>
    <message>
        <source>Connection Lost</source>
        <translation>Bağlantı Koptu</translation>
    </message>
</context>
<context>
    <name>ExportProgressDialog</name>
    <message>
        <source>Exporting</source>
        <translation>Dışa Aktarılıyor</translation>
    </message>
    <message>
        <source>Exporting to File</source>
        <translation>Dosyaya Aktarılıyor</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
</context>
<context>
    <name>FileExport</name>
    <message>
        <source>Save File</source>
        <translation>Dosyayı Kaydet</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Dışa Aktar</translation>
    </message>
    <message>
        <source>The export to %1 was cancelled or could not be written.</source>
        <translation>%1 dosyasına dışa aktarma iptal edildi ya da yazılamadı.</translation>
    </message>
    <message>
        <source>There is nothing to export.</source>
        <translation>Dışa aktarılacak bir şey yok.</translation>
    </message>
</context>
<context>
    <name>FilterPopup</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>CONDITION</source>
        <translation>KOŞUL</translation>
    </message>
    <message>
        <source>No Condition</source>
        <translation>Koşul Yok</translation>
    </message>
    <message>
        <source>VALUE is equal to LIMIT</source>
        <translation>DEĞER SINIRA eşit</translation>
    </message>
    <message>
        <source>VALUE is NOT equal to LIMIT</source>
        <translation>DEĞER SINIRA eşit DEĞİL</translation>
    </message>
    <message>
        <source>VALUE is smaller than LIMIT</source>
        <translation>DEĞER SINIRDAN küçük</translation>
    </message>
    <message>
        <source>VALUE is greater than LIMIT</source>
        <translation>DEĞER SINIRDAN büyük</translation>
    </message>
    <message>
        <source>VALUE is in RANGE</source>
        <translation>DEĞER ARALIKTA</translation>
    </message>
    <message>
        <source>LIMIT</source>
        <translation>SINIR</translation>
    </message>
    <message>
        <source>RANGE</source>
        <translation>ARALIK</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Başlangıç</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bitiş</translation>
    </message>
</context>
<context>
    <name>FolderCompressor</name>
    <message>
        <source>The file &quot;%1&quot; in the archive is cut short.</source>
        <translation>Arşivdeki &quot;%1&quot; dosyası kesik.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; in the archive unpacks to %2, more than the %3 one file may have.</source>
        <translation>Arşivdeki &quot;%1&quot; dosyası %2 olarak açılıyor; bir dosya en çok %3 olabilir.</translation>
    </message>
    <message>
        <source>With the file &quot;%1&quot; the archive unpacks to more than the %2 it may unpack to.</source>
        <translation>&quot;%1&quot; dosyasıyla arşiv, açılabileceği %2 sınırını aşıyor.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; in the archive does not unpack to the %2 bytes its size word announces.</source>
        <translation>Arşivdeki &quot;%1&quot; dosyası, boyut sözcüğünün bildirdiği %2 bayta açılmıyor.</translation>
    </message>
    <message>
        <source>The folder %1 could not be made.</source>
        <translation>%1 klasörü oluşturulamadı.</translation>
    </message>
    <message>
        <source>The archive breaks off in its record %1.</source>
        <translation>Arşiv %1. kaydında kesiliyor.</translation>
    </message>
    <message>
        <source>The file name of record %1 of the archive is longer than %2 bytes.</source>
        <translation>Arşivin %1. kaydının dosya adı %2 bayttan uzun.</translation>
    </message>
    <message>
        <source>The archive names the file &quot;%1&quot;, which leads outside the folder it is unpacked into.</source>
        <translation>Arşiv, açıldığı klasörün dışına çıkan &quot;%1&quot; dosyasını içeriyor.</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 bayt</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
</context>
<context>
    <name>GeoView</name>
    <message>
        <source>Go to Page</source>
        <translation>Sayfaya Git</translation>
    </message>
    <message>
        <source>The map cannot be shown: the web view is not available.</source>
        <translation>Harita gösterilemiyor: web görünümü kullanılamıyor.</translation>
    </message>
    <message>
        <source>The map cannot be shown: the map service could not be reached.</source>
        <translation>Harita gösterilemiyor: harita hizmetine ulaşılamadı.</translation>
    </message>
    <message>
        <source>The map cannot be shown: %1</source>
        <translation>Harita gösterilemiyor: %1</translation>
    </message>
    <message>
        <source>Starting the map...</source>
        <translation>Harita başlatılıyor...</translation>
    </message>
</context>
<context>
    <name>LayerManager</name>
    <message>
        <source>Layer</source>
        <translation>Katman</translation>
    </message>
    <message>
        <source>New Layer</source>
        <translation>Yeni Katman</translation>
    </message>
</context>
<context>
    <name>LineStyleChooser</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>LineStyleWidget</name>
    <message>
        <source>Show/hide</source>
        <translation>Göster/gizle</translation>
    </message>
    <message>
        <source>Fill/Unfill</source>
        <translation>Doldur/Boşalt</translation>
    </message>
</context>
<context>
    <name>MTreeView</name>
    <message>
        <source>Delete</source>
        <translation>Sil</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Sentrova Client</source>
        <translation>Sentrova İstemcisi</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>Uygulama</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ayarlar</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Araçlar</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Pencere</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Yardım</translation>
    </message>
    <message>
        <source>Open Profiles</source>
        <translation>Profilleri Aç</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Kullanıcı adı</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Parola</translation>
    </message>
    <message>
        <source>Server Address</source>
        <translation>Sunucu Adresi</translation>
    </message>
    <message>
        <source>Log In</source>
        <translation>Oturum Aç</translation>
    </message>
    <message>
        <source>Remember User</source>
        <translation>Kullanıcıyı Hatırla</translation>
    </message>
    <message>
        <source>About Sentrova Client</source>
        <translation>Sentrova İstemcisi Hakkında</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Çıkış</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>Raporlar</translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation>Türkçe</translation>
    </message>
    <message>
        <source>English</source>
        <translation>İngilizce</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Tam Ekran</translation>
    </message>
    <message>
        <source>DebugWin</source>
        <translation>Hata Ayıklama Penceresi</translation>
    </message>
    <message>
        <source>Ctrl+Shift+D</source>
        <translation>Ctrl+Shift+D</translation>
    </message>
    <message>
        <source>Draw ConnectionFault Overlay</source>
        <translation>Bağlantı Hatası Katmanını Çiz</translation>
    </message>
    <message>
        <source>Show Page Selector</source>
        <translation>Sayfa Seçiciyi Göster</translation>
    </message>
    <message>
        <source>Detach Current Page</source>
        <translation>Geçerli Sayfayı Ayır</translation>
    </message>
    <message>
        <source>Cache Current Page</source>
        <translation>Geçerli Sayfayı Önbelleğe Al</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Genişlik</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Yükseklik</translation>
    </message>
    <message>
        <source>Split Alarms Upside Down</source>
        <translation>Alarmları Alt Alta Böl</translation>
    </message>
    <message>
        <source>Split Alarms Side by Side</source>
        <translation>Alarmları Yan Yana Böl</translation>
    </message>
    <message>
        <source>Remove Splits</source>
        <translation>Bölmeleri Kaldır</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>Oturumu kapat</translation>
    </message>
    <message>
        <source>Clear Cache Folder</source>
        <translation>Önbellek Klasörünü Temizle</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Yakınlaştır</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Uzaklaştır</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Sayfalar</translation>
    </message>
    <message>
        <source>Remember Last Visited Page</source>
        <translation>Son Ziyaret Edilen Sayfayı Hatırla</translation>
    </message>
    <message>
        <source>Login to Profile</source>
        <translation>Profille Oturum Aç</translation>
    </message>
    <message>
        <source>Save Current Profile</source>
        <translation>Geçerli Profili Kaydet</translation>
    </message>
    <message>
        <source>Disable Alarm Sound</source>
        <translation>Alarm Sesini Kapat</translation>
    </message>
    <message>
        <source>Object</source>
        <translation>Nesne</translation>
    </message>
    <message>
        <source>Tolvarin SCADA Server</source>
        <translation>Tolvarin SCADA Sunucusu</translation>
    </message>
    <message>
        <source>Scale To ..</source>
        <translation>Ölçekle ..</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Dil</translation>
    </message>
    <message>
        <source>Logged Out</source>
        <translation>Oturum Kapatıldı</translation>
    </message>
    <message>
        <source>The server does not response !</source>
        <translation>Sunucu yanıt vermiyor !</translation>
    </message>
    <message>
        <source>Secure Connection Established</source>
        <translation>Güvenli Bağlantı Kuruldu</translation>
    </message>
    <message>
        <source>Connection Accepted . Authenticating...</source>
        <translation>Bağlantı Kabul Edildi . Kimlik doğrulanıyor...</translation>
    </message>
    <message>
        <source>Authenticated ...</source>
        <translation>Kimlik doğrulandı ...</translation>
    </message>
    <message>
        <source>Login Error, check your username and password !</source>
        <translation>Oturum açma hatası, kullanıcı adınızı ve parolanızı denetleyin !</translation>
    </message>
    <message>
        <source>Requesting project data from server...</source>
        <translation>Proje verisi sunucudan isteniyor...</translation>
    </message>
    <message>
        <source>Please wait, loading SCADA project...</source>
        <translation>Lütfen bekleyin, SCADA projesi yükleniyor...</translation>
    </message>
    <message>
        <source>Would you like to exit client?</source>
        <translation>İstemciden çıkmak istiyor musunuz?</translation>
    </message>
    <message>
        <source>New Profile</source>
        <translation>Yeni Profil</translation>
    </message>
    <message>
        <source>VEVAV Ededodir</source>
        <translation>VEVAV Ededodir</translation>
    </message>
    <message>
        <source>Language update will take effect after restart</source>
        <translation>Dil değişikliği yeniden başlattıktan sonra geçerli olacak</translation>
    </message>
    <message>
        <source>Press F11 to exit full screen</source>
        <translation>Tam ekrandan çıkmak için F11 tuşuna basın</translation>
    </message>
    <message>
        <source>Tolvarin SentrovaClient %1
Operator client for Tolvarin SCADA servers.</source>
        <translation>Tolvarin SentrovaClient %1
Tolvarin SCADA sunucuları için operatör istemcisi.</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Bağlanılıyor...</translation>
    </message>
    <message>
        <source>Enter Login Information</source>
        <translation>Oturum Bilgilerini Girin</translation>
    </message>
    <message>
        <source>Password of %1 on %2</source>
        <translation>%2 üzerindeki %1 kullanıcısının parolası</translation>
    </message>
    <message>
        <source>F11</source>
        <translation>F11</translation>
    </message>
</context>
<context>
    <name>MessageHandler</name>
    <message>
        <source>VEVAV Ededodir</source>
        <translation>VEVAV Ededodir</translation>
    </message>
    <message>
        <source>PGSQL driver error! Application will exit.</source>
        <translation>PGSQL sürücü hatası! Uygulama kapanacak.</translation>
    </message>
    <message>
        <source>Password mismatch!</source>
        <translation>Parolalar eşleşmiyor!</translation>
    </message>
    <message>
        <source>This username is not available!</source>
        <translation>Bu kullanıcı adı kullanılamıyor!</translation>
    </message>
    <message>
        <source>Userdata table: &quot;sca_users&quot; does nor exist in the database! </source>
        <translation>Kullanıcı verisi tablosu: &quot;sca_users&quot; veritabanında yok! </translation>
    </message>
    <message>
        <source>Cannot connect to database ! Please check your database username and password </source>
        <translation>Veritabanına bağlanılamıyor ! Lütfen veritabanı kullanıcı adınızı ve parolanızı denetleyin </translation>
    </message>
    <message>
        <source>Cannot connect to user database ! Please run User Manager to create user database </source>
        <translation>Kullanıcı veritabanına bağlanılamıyor ! Kullanıcı veritabanını oluşturmak için lütfen Kullanıcı Yöneticisini çalıştırın </translation>
    </message>
    <message>
        <source>No tags selected ! </source>
        <translation>Hiç etiket seçilmedi ! </translation>
    </message>
    <message>
        <source>No criteria is entered ! </source>
        <translation>Hiç ölçüt girilmedi ! </translation>
    </message>
    <message>
        <source>Database server connection established. </source>
        <translation>Veritabanı sunucusuna bağlantı kuruldu. </translation>
    </message>
    <message>
        <source>Userdata updated</source>
        <translation>Kullanıcı verisi güncellendi</translation>
    </message>
    <message>
        <source>Language update will take effect after restart</source>
        <translation>Dil değişikliği yeniden başlattıktan sonra geçerli olacak</translation>
    </message>
    <message>
        <source>Tessavane</source>
        <translation>Tessavane</translation>
    </message>
    <message>
        <source>Tessavane SCADA operator client.
Copyright (C) Tolvarin. All rights reserved.
This program is provided as is, without warranty of any kind.</source>
        <translation>Tessavane SCADA operatör istemcisi.
Telif hakkı (C) Tolvarin. Tüm hakları saklıdır.
Bu program olduğu gibi, hiçbir garanti verilmeden sunulmaktadır.</translation>
    </message>
    <message>
        <source>Saved Filters</source>
        <translation>Kayıtlı Süzgeçler</translation>
    </message>
    <message>
        <source>The filter was not saved: the client is not connected to the server. Save it again when the connection is back.</source>
        <translation>Süzgeç kaydedilmedi: istemci sunucuya bağlı değil. Bağlantı geri geldiğinde yeniden kaydedin.</translation>
    </message>
    <message>
        <source>The filter was not saved: it is too large to send to the server. Save it with fewer tags or alarms, or a shorter name.</source>
        <translation>Süzgeç kaydedilmedi: sunucuya gönderilemeyecek kadar büyük. Daha az etiket ya da alarmla veya daha kısa bir adla kaydedin.</translation>
    </message>
    <message>
        <source>The filter was not removed: the request could not be sent to the server. Remove it again when the connection is back.</source>
        <translation>Süzgeç kaldırılmadı: istek sunucuya gönderilemedi. Bağlantı geri geldiğinde yeniden kaldırın.</translation>
    </message>
</context>
<context>
    <name>MessageOverlay</name>
    <message>
        <source>Press F11 to exit full screen</source>
        <translation>Tam ekrandan çıkmak için F11 tuşuna basın</translation>
    </message>
</context>
<context>
    <name>MyQCPlotWidget</name>
    <message>
        <source>&lt;table style=&quot;height: 40px;&quot; width=&quot;150&quot;&gt;&lt;tbody&gt;&lt;tr&gt;&lt;td&gt;&lt;strong&gt;&lt;span style=&quot;font-size: 11px; color: #4a4a4a;&quot;&gt;%3&lt;/span&gt;&lt;/strong&gt;&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;strong&gt;&lt;span style=&quot;font-size: 11px; color: #4a4a4a;&quot;&gt;%1&lt;/span&gt;&lt;/strong&gt;&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;span style=&quot;background-color: #ccff90; color: #000; display: inline-block; font-weight: bold;&quot;&gt;Value&amp;nbsp;&lt;/span&gt; &lt;strong&gt;&amp;nbsp; &lt;span style=&quot;font-weight: bold;&quot;&gt;%2&lt;/span&gt;&lt;/strong&gt;&lt;/td&gt;&lt;/tr&gt;&lt;/tbody&gt;&lt;/table&gt;</source>
        <translation>&lt;table style=&quot;height: 40px;&quot; width=&quot;150&quot;&gt;&lt;tbody&gt;&lt;tr&gt;&lt;td&gt;&lt;strong&gt;&lt;span style=&quot;font-size: 11px; color: #4a4a4a;&quot;&gt;%3&lt;/span&gt;&lt;/strong&gt;&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;strong&gt;&lt;span style=&quot;font-size: 11px; color: #4a4a4a;&quot;&gt;%1&lt;/span&gt;&lt;/strong&gt;&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;&lt;span style=&quot;background-color: #ccff90; color: #000; display: inline-block; font-weight: bold;&quot;&gt;Değer&amp;nbsp;&lt;/span&gt; &lt;strong&gt;&amp;nbsp; &lt;span style=&quot;font-weight: bold;&quot;&gt;%2&lt;/span&gt;&lt;/strong&gt;&lt;/td&gt;&lt;/tr&gt;&lt;/tbody&gt;&lt;/table&gt;</translation>
    </message>
</context>
<context>
    <name>NavBar</name>
    <message>
        <source>Options...</source>
        <translation>Seçenekler...</translation>
    </message>
</context>
<context>
    <name>NavBarOptionsDialog</name>
    <message>
        <source>Navigation pane options</source>
        <translation>Gezinti bölmesi seçenekleri</translation>
    </message>
    <message>
        <source>Display buttons in this order</source>
        <translation>Düğmeleri bu sırayla göster</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Yukarı taşı</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Aşağı taşı</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Sıfırla</translation>
    </message>
</context>
<context>
    <name>NoticeIconLabel</name>
    <message>
        <source>Acknowledge the alarm</source>
        <translation>Alarmı onayla</translation>
    </message>
</context>
<context>
    <name>PlotterMenu</name>
    <message>
        <source>Dialog</source>
        <translation>İletişim Kutusu</translation>
    </message>
    <message>
        <source>Save Chart</source>
        <translation>Grafiği Kaydet</translation>
    </message>
    <message>
        <source>Show Legend</source>
        <translation>Göstergeyi Göster</translation>
    </message>
    <message>
        <source>Rescale Value Axis</source>
        <translation>Değer Eksenini Yeniden Ölçekle</translation>
    </message>
    <message>
        <source>Follow Last :</source>
        <translation>Sonuncuyu İzle :</translation>
    </message>
    <message>
        <source> seconds</source>
        <translation> saniye</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Kapat</translation>
    </message>
</context>
<context>
    <name>PlotterWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source> Apply </source>
        <translation> Uygula </translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Tarih</translation>
    </message>
    <message>
        <source>Tag Value</source>
        <translation>Etiket Değeri</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Pencereyi Kapat</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>averages for </source>
        <translation>ortalamaları: </translation>
    </message>
    <message>
        <source>sums for </source>
        <translation>toplamları: </translation>
    </message>
    <message>
        <source>maximums for </source>
        <translation>en büyükleri: </translation>
    </message>
    <message>
        <source>minimums for </source>
        <translation>en küçükleri: </translation>
    </message>
    <message>
        <source>medians for </source>
        <translation>ortancaları: </translation>
    </message>
    <message>
        <source>changes for </source>
        <translation>değişimleri: </translation>
    </message>
    <message>
        <source>Mınute </source>
        <translation>Dakikalık </translation>
    </message>
    <message>
        <source>Hourly </source>
        <translation>Saatlik </translation>
    </message>
    <message>
        <source>Dailly </source>
        <translation>Günlük </translation>
    </message>
    <message>
        <source>Weekly </source>
        <translation>Haftalık </translation>
    </message>
    <message>
        <source>Monthly </source>
        <translation>Aylık </translation>
    </message>
    <message>
        <source>Yearly </source>
        <translation>Yıllık </translation>
    </message>
    <message>
        <source>Save Chart</source>
        <translation>Grafiği Kaydet</translation>
    </message>
    <message>
        <source>Images (*.png *.jpg *.bmp *.pdf)</source>
        <translation>Resimler (*.png *.jpg *.bmp *.pdf)</translation>
    </message>
    <message>
        <source>The chart could not be saved.
%1</source>
        <translation>Grafik kaydedilemedi.
%1</translation>
    </message>
    <message>
        <source>The chart could not be drawn into a picture.</source>
        <translation>Grafik bir resme çizilemedi.</translation>
    </message>
</context>
<context>
    <name>ProfileEditDialog</name>
    <message>
        <source>Edit Profile</source>
        <translation>Profili Düzenle</translation>
    </message>
    <message>
        <source>Profile Name</source>
        <translation>Profil Adı</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>Kullanıcı Adı</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Parola</translation>
    </message>
    <message>
        <source>Server Address</source>
        <translation>Sunucu Adresi</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Tamam</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>İPTAL</translation>
    </message>
    <message>
        <source>The profile name, user name and server address may not contain &quot;||&quot; nor begin or end with &quot;|&quot;.</source>
        <translation>Profil adı, kullanıcı adı ve sunucu adresi &quot;||&quot; içeremez, &quot;|&quot; ile başlayamaz ya da bitemez.</translation>
    </message>
</context>
<context>
    <name>ProfileListDialog</name>
    <message>
        <source>Profiles</source>
        <translation>Profiller</translation>
    </message>
    <message>
        <source>Double click the Profile to connect server</source>
        <translation>Sunucuya bağlanmak için profile çift tıklayın</translation>
    </message>
    <message>
        <source>ADD NEW</source>
        <translation>YENİ EKLE</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>KAPAT</translation>
    </message>
    <message>
        <source>Edit Profile</source>
        <translation>Profili Düzenle</translation>
    </message>
    <message>
        <source>Remove Profile</source>
        <translation>Profili Kaldır</translation>
    </message>
    <message>
        <source>Sentrova Client</source>
        <translation>Sentrova İstemcisi</translation>
    </message>
    <message>
        <source>The profile will be removed
Do you want to proceed?</source>
        <translation>Profil kaldırılacak
Devam etmek istiyor musunuz?</translation>
    </message>
    <message>
        <source>The profiles could not be saved; they are kept until the client ends.
%1</source>
        <translation>Profiller kaydedilemedi; istemci kapanana kadar saklanırlar.
%1</translation>
    </message>
</context>
<context>
    <name>ProjectLoad</name>
    <message>
        <source>The project folder %1 cannot be used.</source>
        <translation>%1 proje klasörü kullanılamıyor.</translation>
    </message>
    <message>
        <source>No staging folder could be made beside %1.</source>
        <translation>%1 yanında ara klasör oluşturulamadı.</translation>
    </message>
    <message>
        <source>The project archive could not be unpacked: %1</source>
        <translation>Proje arşivi açılamadı: %1</translation>
    </message>
    <message>
        <source>Project information 
 not found ! : 
 %1</source>
        <translation>Proje bilgisi 
 bulunamadı ! : 
 %1</translation>
    </message>
    <message>
        <source>The cached project %1 could not be replaced by the new one.</source>
        <translation>Önbellekteki %1 projesi yenisiyle değiştirilemedi.</translation>
    </message>
    <message>
        <source>The new project was not put in place, since the settings file %1 could not be carried over: %2</source>
        <translation>%1 ayar dosyası taşınamadığı için yeni proje yerine konmadı: %2</translation>
    </message>
    <message>
        <source>Project information 
 cannot be read ! : 
 %1</source>
        <translation>Proje bilgisi 
 okunamıyor ! : 
 %1</translation>
    </message>
</context>
<context>
    <name>ProjectSettings</name>
    <message>
        <source>The settings file %1 could not be written.</source>
        <translation>%1 ayar dosyası yazılamadı.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>The report answer has more than %1 columns; refused.</source>
        <translation>Rapor yanıtında %1 sütundan fazlası var; reddedildi.</translation>
    </message>
    <message>
        <source>The report answer has more than %1 rows; refused.</source>
        <translation>Rapor yanıtında %1 satırdan fazlası var; reddedildi.</translation>
    </message>
</context>
<context>
    <name>QtChartItem</name>
    <message>
        <source>Data</source>
        <translation>Veri</translation>
    </message>
</context>
<context>
    <name>RTChartItemDialog</name>
    <message>
        <source>Dialog</source>
        <translation>İletişim Kutusu</translation>
    </message>
</context>
<context>
    <name>ReportDataEngine</name>
    <message>
        <source>The report answer could not be unpacked or is larger than %1 MB; refused.</source>
        <translation>Rapor yanıtı açılamadı ya da %1 MB&apos;tan büyük; reddedildi.</translation>
    </message>
    <message>
        <source>The report answer could not be read.</source>
        <translation>Rapor yanıtı okunamadı.</translation>
    </message>
</context>
<context>
    <name>ReportEngine</name>
    <message>
        <source>Data export of %1</source>
        <translation>%1 veri dışa aktarımı</translation>
    </message>
    <message>
        <source>CSV File (*.csv)</source>
        <translation>CSV Dosyası (*.csv)</translation>
    </message>
    <message>
        <source>HTML File (*.html)</source>
        <translation>HTML Dosyası (*.html)</translation>
    </message>
    <message>
        <source>XML File (*.xml)</source>
        <translation>XML Dosyası (*.xml)</translation>
    </message>
    <message>
        <source>Excell File (*.xlsx)</source>
        <translation>Excel Dosyası (*.xlsx)</translation>
    </message>
</context>
<context>
    <name>ReportPlotWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>background-color:lightGray;
color:black;
</source>
        <translation>background-color:lightGray;
color:black;
</translation>
    </message>
    <message>
        <source>Remove Chart</source>
        <translation>Grafiği Kaldır</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Trend Plot</source>
        <translation>Eğilim Grafiği</translation>
    </message>
    <message>
        <source>Show Legend</source>
        <translation>Göstergeyi Göster</translation>
    </message>
    <message>
        <source>Add new plot</source>
        <translation>Yeni grafik ekle</translation>
    </message>
    <message>
        <source>%1 minutes </source>
        <translation>%1 dakika </translation>
    </message>
    <message>
        <source>%1 hours </source>
        <translation>%1 saat </translation>
    </message>
    <message>
        <source>%1 days </source>
        <translation>%1 gün </translation>
    </message>
    <message>
        <source>%1 weeks </source>
        <translation>%1 hafta </translation>
    </message>
    <message>
        <source>%1 months </source>
        <translation>%1 ay </translation>
    </message>
    <message>
        <source>%1 years </source>
        <translation>%1 yıl </translation>
    </message>
    <message>
        <source>Trend Plot - %1</source>
        <translation>Eğilim Grafiği - %1</translation>
    </message>
</context>
<context>
    <name>ReportTypeWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Report Type:</source>
        <translation>Rapor Türü:</translation>
    </message>
    <message>
        <source>All Data</source>
        <translation>Tüm Veriler</translation>
    </message>
    <message>
        <source>Averages</source>
        <translation>Ortalamalar</translation>
    </message>
    <message>
        <source>Changes</source>
        <translation>Değişimler</translation>
    </message>
    <message>
        <source>Changes on Minute</source>
        <translation>Dakikadaki Değişimler</translation>
    </message>
    <message>
        <source>Changes on Hour</source>
        <translation>Saatteki Değişimler</translation>
    </message>
    <message>
        <source>Changes on Day</source>
        <translation>Gündeki Değişimler</translation>
    </message>
    <message>
        <source>Changes on Week</source>
        <translation>Haftadaki Değişimler</translation>
    </message>
    <message>
        <source>Changes on Month</source>
        <translation>Aydaki Değişimler</translation>
    </message>
    <message>
        <source>Changes on Year</source>
        <translation>Yıldaki Değişimler</translation>
    </message>
    <message>
        <source>Changes on This Minute</source>
        <translation>Bu Dakikadaki Değişimler</translation>
    </message>
    <message>
        <source>Changes on This Hour</source>
        <translation>Bu Saatteki Değişimler</translation>
    </message>
    <message>
        <source>Changes on This Day</source>
        <translation>Bugünkü Değişimler</translation>
    </message>
    <message>
        <source>Changes on This Week</source>
        <translation>Bu Haftaki Değişimler</translation>
    </message>
    <message>
        <source>Changes on This Month</source>
        <translation>Bu Ayki Değişimler</translation>
    </message>
    <message>
        <source>Changes on This Year</source>
        <translation>Bu Yılki Değişimler</translation>
    </message>
    <message>
        <source>Changes on Previous Minute</source>
        <translation>Önceki Dakikadaki Değişimler</translation>
    </message>
    <message>
        <source>Changes on Previous Hour</source>
        <translation>Önceki Saatteki Değişimler</translation>
    </message>
    <message>
        <source>Changes on Previous Day</source>
        <translation>Önceki Gündeki Değişimler</translation>
    </message>
    <message>
        <source>Changes on Previous Week</source>
        <translation>Önceki Haftadaki Değişimler</translation>
    </message>
    <message>
        <source>Changes on Previous Month</source>
        <translation>Önceki Aydaki Değişimler</translation>
    </message>
    <message>
        <source>Changes on Previous Year</source>
        <translation>Önceki Yıldaki Değişimler</translation>
    </message>
    <message>
        <source>Latest Values</source>
        <translation>Son Değerler</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Dakika</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Saat</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>Gün</translation>
    </message>
    <message>
        <source>Weeks</source>
        <translation>Hafta</translation>
    </message>
    <message>
        <source>Months</source>
        <translation>Ay</translation>
    </message>
    <message>
        <source>Years</source>
        <translation>Yıl</translation>
    </message>
    <message>
        <source>On Hour/Minute:</source>
        <translation>Saat/Dakikada:</translation>
    </message>
    <message>
        <source>hh:mm / dd.MM.yyyy</source>
        <translation>hh:mm / dd.MM.yyyy</translation>
    </message>
    <message>
        <source>On Day/Week:</source>
        <translation>Gün/Haftada:</translation>
    </message>
    <message>
        <source>dd.MM.yyyy</source>
        <translation>dd.MM.yyyy</translation>
    </message>
    <message>
        <source>On Month:</source>
        <translation>Ayda:</translation>
    </message>
    <message>
        <source>MM-yyyy</source>
        <translation>MM-yyyy</translation>
    </message>
    <message>
        <source>On Year:</source>
        <translation>Yılda:</translation>
    </message>
    <message>
        <source>yyyy</source>
        <translation>yyyy</translation>
    </message>
</context>
<context>
    <name>ReportWidget</name>
    <message>
        <source>Saved Filters</source>
        <translation>Kayıtlı Süzgeçler</translation>
    </message>
    <message>
        <source>Time Interval</source>
        <translation>Zaman Aralığı</translation>
    </message>
    <message>
        <source>Tag ID</source>
        <translation>Etiket No</translation>
    </message>
    <message>
        <source>Tag Name</source>
        <translation>Etiket Adı</translation>
    </message>
    <message>
        <source>Alarm ID</source>
        <translation>Alarm No</translation>
    </message>
    <message>
        <source>Alarm Name</source>
        <translation>Alarm Adı</translation>
    </message>
    <message>
        <source>Channel Name</source>
        <translation>Kanal Adı</translation>
    </message>
    <message>
        <source>Station Name</source>
        <translation>İstasyon Adı</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Açıklama</translation>
    </message>
    <message>
        <source>&lt;h1 style=&quot;color: #5e9ca0;&quot;&gt;&lt;span style=&quot;color: #ff6600;&quot;&gt;Double click on the station to view sub tags&lt;/span&gt;&lt;/h1&gt;</source>
        <translation>&lt;h1 style=&quot;color: #5e9ca0;&quot;&gt;&lt;span style=&quot;color: #ff6600;&quot;&gt;Alt etiketleri görmek için istasyona çift tıklayın&lt;/span&gt;&lt;/h1&gt;</translation>
    </message>
    <message>
        <source>No more data</source>
        <translation>Başka veri yok</translation>
    </message>
    <message>
        <source>No more previous data on this interval</source>
        <translation>Bu aralıkta daha eski veri yok</translation>
    </message>
    <message>
        <source>No more new data on this interval</source>
        <translation>Bu aralıkta daha yeni veri yok</translation>
    </message>
    <message>
        <source>Query Timed Out! No reply from server...</source>
        <translation>Sorgu zaman aşımına uğradı! Sunucudan yanıt yok...</translation>
    </message>
    <message>
        <source>Table
View</source>
        <translation>Tablo
Görünümü</translation>
    </message>
    <message>
        <source>Chart
View</source>
        <translation>Grafik
Görünümü</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Seçenekler</translation>
    </message>
    <message>
        <source>Connect Project</source>
        <translation>Projeye Bağlan</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Çıkış</translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation>Türkçe</translation>
    </message>
    <message>
        <source>English</source>
        <translation>İngilizce</translation>
    </message>
    <message>
        <source>Clear Logs</source>
        <translation>Kayıtları Temizle</translation>
    </message>
    <message>
        <source>Backup Logs</source>
        <translation>Kayıtları Yedekle</translation>
    </message>
    <message>
        <source>&lt;

S
a
v
e
d

F
i
l
t
e
r
s

&gt;</source>
        <translation>&lt;

K
a
y
ı
t
l
ı

S
ü
z
g
e
ç
l
e
r

&gt;</translation>
    </message>
    <message>
        <source>Tolvarin VEVAV Ededodir</source>
        <translation>Tolvarin VEVAV Ededodir</translation>
    </message>
    <message>
        <source>TagLogs</source>
        <translation>EtiketKayıtları</translation>
    </message>
    <message>
        <source>AlarmLogs</source>
        <translation>AlarmKayıtları</translation>
    </message>
    <message>
        <source>EventLogs</source>
        <translation>OlayKayıtları</translation>
    </message>
    <message>
        <source>Reports From
Templates</source>
        <translation>Şablonlardan
Raporlar</translation>
    </message>
    <message>
        <source>     TAG LOGS</source>
        <translation>     ETİKET KAYITLARI</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Geri</translation>
    </message>
    <message>
        <source>Tags Under
 Stations</source>
        <translation>İstasyonlardaki
 Etiketler</translation>
    </message>
    <message>
        <source>All Tags</source>
        <translation>Tüm Etiketler</translation>
    </message>
    <message>
        <source>Hide channels with no station name</source>
        <translation>İstasyon adı olmayan kanalları gizle</translation>
    </message>
    <message>
        <source>Filter By</source>
        <translation>Süzme Ölçütü</translation>
    </message>
    <message>
        <source>Channel Id</source>
        <translation>Kanal No</translation>
    </message>
    <message>
        <source>Poll Frequency</source>
        <translation>Sorgulama Sıklığı</translation>
    </message>
    <message>
        <source>Device Address</source>
        <translation>Cihaz Adresi</translation>
    </message>
    <message>
        <source>Variable Address</source>
        <translation>Değişken Adresi</translation>
    </message>
    <message>
        <source>Variable Size</source>
        <translation>Değişken Boyutu</translation>
    </message>
    <message>
        <source>Variable Type</source>
        <translation>Değişken Türü</translation>
    </message>
    <message>
        <source>Macro</source>
        <translation>Makro</translation>
    </message>
    <message>
        <source>Is Logging</source>
        <translation>Kaydediliyor</translation>
    </message>
    <message>
        <source>PriLevel</source>
        <translation>Öncelik Düzeyi</translation>
    </message>
    <message>
        <source>TagType</source>
        <translation>Etiket Türü</translation>
    </message>
    <message>
        <source>ScheduleIndex</source>
        <translation>Zamanlama Sırası</translation>
    </message>
    <message>
        <source>LoggingFrequency</source>
        <translation>Kayıt Sıklığı</translation>
    </message>
    <message>
        <source>LoggingMethod</source>
        <translation>Kayıt Yöntemi</translation>
    </message>
    <message>
        <source>R1</source>
        <translation>R1</translation>
    </message>
    <message>
        <source>R2</source>
        <translation>R2</translation>
    </message>
    <message>
        <source>W1</source>
        <translation>W1</translation>
    </message>
    <message>
        <source>W2</source>
        <translation>W2</translation>
    </message>
    <message>
        <source>Keywords</source>
        <translation>Anahtar Sözcükler</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Etkin</translation>
    </message>
    <message>
        <source>Unitname</source>
        <translation>Birim Adı</translation>
    </message>
    <message>
        <source>ProtocolObject</source>
        <translation>Protokol Nesnesi</translation>
    </message>
    <message>
        <source>Option</source>
        <translation>Seçenek</translation>
    </message>
    <message>
        <source>LogFilterOpts</source>
        <translation>Kayıt Süzgeci Seçenekleri</translation>
    </message>
    <message>
        <source>Equipment</source>
        <translation>Ekipman</translation>
    </message>
    <message>
        <source>MeasuredIdentity</source>
        <translation>Ölçülen Büyüklük</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Konum</translation>
    </message>
    <message>
        <source>Formula</source>
        <translation>Formül</translation>
    </message>
    <message>
        <source>Chname</source>
        <translation>Kanal Adı</translation>
    </message>
    <message>
        <source>Hide tags with empty field</source>
        <translation>Boş alanı olan etiketleri gizle</translation>
    </message>
    <message>
        <source>Add Selected Tags</source>
        <translation>Seçili Etiketleri Ekle</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Listeyi Temizle</translation>
    </message>
    <message>
        <source>Start Reporting</source>
        <translation>Raporlamayı Başlat</translation>
    </message>
    <message>
        <source>Save 
Chart</source>
        <translation>Grafiği 
Kaydet</translation>
    </message>
    <message>
        <source>Value Axis</source>
        <translation>Değer Ekseni</translation>
    </message>
    <message>
        <source>Fixed Bwn</source>
        <translation>Sabit Aralık</translation>
    </message>
    <message>
        <source>Dynamic </source>
        <translation>Dinamik </translation>
    </message>
    <message>
        <source>User  </source>
        <translation>Kullanıcı  </translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>Aralık</translation>
    </message>
    <message>
        <source>Within the Last</source>
        <translation>Son</translation>
    </message>
    <message>
        <source>On Time/Date</source>
        <translation>Zamanda/Tarihte</translation>
    </message>
    <message>
        <source>Between:</source>
        <translation>Arasında:</translation>
    </message>
    <message>
        <source>and</source>
        <translation>ve</translation>
    </message>
    <message>
        <source>dd.MM.yyyy hh:mm</source>
        <translation>dd.MM.yyyy hh:mm</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Dakika</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Saat</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>Gün</translation>
    </message>
    <message>
        <source>Weeks</source>
        <translation>Hafta</translation>
    </message>
    <message>
        <source>Months</source>
        <translation>Ay</translation>
    </message>
    <message>
        <source>Years</source>
        <translation>Yıl</translation>
    </message>
    <message>
        <source>This        + </source>
        <translation>Bu        + </translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Dakika</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Saat</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Gün</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Hafta</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Ay</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Yıl</translation>
    </message>
    <message>
        <source>hh:00 / dd.MM.yyyy</source>
        <translation>hh:00 / dd.MM.yyyy</translation>
    </message>
    <message>
        <source>All Data</source>
        <translation>Tüm Veriler</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>İstatistikler</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Saatlik</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Günlük</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Haftalık</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Aylık</translation>
    </message>
    <message>
        <source>Yearly</source>
        <translation>Yıllık</translation>
    </message>
    <message>
        <source>Averages</source>
        <translation>Ortalamalar</translation>
    </message>
    <message>
        <source>Sums</source>
        <translation>Toplamlar</translation>
    </message>
    <message>
        <source>Maximums</source>
        <translation>En Büyükler</translation>
    </message>
    <message>
        <source>Minimums</source>
        <translation>En Küçükler</translation>
    </message>
    <message>
        <source>Medians</source>
        <translation>Ortancalar</translation>
    </message>
    <message>
        <source>Changes</source>
        <translation>Değişimler</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Uygula</translation>
    </message>
    <message>
        <source>Save This
 Filter</source>
        <translation>Bu Süzgeci
 Kaydet</translation>
    </message>
    <message>
        <source>Export to Html</source>
        <translation>Html Olarak Dışa Aktar</translation>
    </message>
    <message>
        <source>Export to Xml</source>
        <translation>Xml Olarak Dışa Aktar</translation>
    </message>
    <message>
        <source>Export to Excel</source>
        <translation>Excel Olarak Dışa Aktar</translation>
    </message>
    <message>
        <source>Export to CSV</source>
        <translation>CSV Olarak Dışa Aktar</translation>
    </message>
    <message>
        <source>&lt;&lt;</source>
        <translation>&lt;&lt;</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Kayıtlar</translation>
    </message>
    <message>
        <source>&gt;&gt;</source>
        <translation>&gt;&gt;</translation>
    </message>
    <message>
        <source>     EVENT LOGS</source>
        <translation>     OLAY KAYITLARI</translation>
    </message>
    <message>
        <source>Apply Filter</source>
        <translation>Süzgeci Uygula</translation>
    </message>
    <message>
        <source>History reports</source>
        <translation>Geçmiş raporları</translation>
    </message>
    <message>
        <source>The query was not sent: the client is not logged in to the server.</source>
        <translation>Sorgu gönderilmedi: istemci sunucuya giriş yapmış değil.</translation>
    </message>
    <message>
        <source>The connection to the server ended before the answer came. Run the query again.</source>
        <translation>Yanıt gelmeden sunucu bağlantısı sona erdi. Sorguyu yeniden çalıştırın.</translation>
    </message>
</context>
<context>
    <name>SDialog</name>
    <message>
        <source>Dialog</source>
        <translation>İletişim Kutusu</translation>
    </message>
</context>
<context>
    <name>SafeFileWriter</name>
    <message>
        <source>The file %1 could not be written: %2</source>
        <translation>%1 dosyası yazılamadı: %2</translation>
    </message>
    <message>
        <source>no file name</source>
        <translation>dosya adı yok</translation>
    </message>
    <message>
        <source>a folder of that name is in the way</source>
        <translation>bu adda bir klasör var</translation>
    </message>
    <message>
        <source>its folder %1 could not be made</source>
        <translation>%1 klasörü oluşturulamadı</translation>
    </message>
    <message>
        <source>the file is not open</source>
        <translation>dosya açık değil</translation>
    </message>
    <message>
        <source>The file %1 could not be read: %2</source>
        <translation>%1 dosyası okunamadı: %2</translation>
    </message>
    <message>
        <source>its folder %1 is missing</source>
        <translation>%1 klasörü yok</translation>
    </message>
</context>
<context>
    <name>SavedFilters</name>
    <message>
        <source>SavedFilters</source>
        <translation>KayıtlıSüzgeçler</translation>
    </message>
</context>
<context>
    <name>ScaFileProcessor</name>
    <message>
        <source>New Layer</source>
        <translation>Yeni Katman</translation>
    </message>
    <message>
        <source>New Layer_%1</source>
        <translation>Yeni Katman_%1</translation>
    </message>
</context>
<context>
    <name>ScadaObject</name>
    <message>
        <source>Go to weblink</source>
        <translation>Web bağlantısına git</translation>
    </message>
    <message>
        <source>Set value</source>
        <translation>Değer ata</translation>
    </message>
    <message>
        <source>No connection</source>
        <translation>Bağlantı yok</translation>
    </message>
    <message>
        <source>New Value: </source>
        <translation>Yeni Değer: </translation>
    </message>
    <message>
        <source>Sentrova Client - Set Input Value</source>
        <translation>Sentrova İstemcisi - Giriş Değeri Ata</translation>
    </message>
    <message>
        <source>Device connection error. Write failed..</source>
        <translation>Cihaz bağlantı hatası. Yazma başarısız..</translation>
    </message>
    <message>
        <source>Sentrova Client</source>
        <translation>Sentrova İstemcisi</translation>
    </message>
    <message>
        <source>Some values are in alarm state !</source>
        <translation>Bazı değerler alarm durumunda !</translation>
    </message>
    <message>
        <source>Alarm %1 is active; its definition is not in the loaded project.</source>
        <translation>Alarm %1 etkin; tanımı yüklü projede yok.</translation>
    </message>
    <message>
        <source> equal to %1</source>
        <translation> %1 değerine eşit</translation>
    </message>
    <message>
        <source> greater than %1</source>
        <translation> %1 değerinden büyük</translation>
    </message>
    <message>
        <source> smaller than %1</source>
        <translation> %1 değerinden küçük</translation>
    </message>
    <message>
        <source> between  %1 and %2</source>
        <translation> %1 ile %2 arasında</translation>
    </message>
    <message>
        <source> out of  %1 and %2 range</source>
        <translation> %1 ile %2 aralığının dışında</translation>
    </message>
    <message>
        <source>&lt;h1&gt; &lt;span style=&quot;color: #ff0000;&quot;&gt; Warning! &lt;/span&gt;&lt;/h1&gt;<byte value="xd"/>
</source>
        <translation>&lt;h1&gt; &lt;span style=&quot;color: #ff0000;&quot;&gt; Uyarı! &lt;/span&gt;&lt;/h1&gt;</translation>
    </message>
    <message>
        <source>Alarm %1 / %2 has occured.</source>
        <translation>Alarm %1 / %2 oluştu.</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Açıklama:</translation>
    </message>
    <message>
        <source>Event Time:</source>
        <translation>Olay Zamanı:</translation>
    </message>
    <message>
        <source>Alarm Reason:</source>
        <translation>Alarm Nedeni:</translation>
    </message>
    <message>
        <source>Tag &apos;%1&apos; with tagID &apos; %2 &apos; is %3</source>
        <translation>&apos; %2 &apos; numaralı &apos;%1&apos; etiketi %3</translation>
    </message>
    <message>
        <source>Not connected to the server. Write failed..</source>
        <translation>Sunucuya bağlı değil. Yazma başarısız..</translation>
    </message>
    <message>
        <source>This object has no tag to write to. Write failed..</source>
        <translation>Bu nesnenin yazılacak bir etiketi yok. Yazma başarısız..</translation>
    </message>
    <message>
        <source>The loaded project does not define this object&apos;s tag. Write failed..</source>
        <translation>Yüklü proje bu nesnenin etiketini tanımlamıyor. Yazma başarısız..</translation>
    </message>
    <message>
        <source>The server runs another project version than this station shows. Write refused until it is loaded..</source>
        <translation>Sunucu bu istasyonun gösterdiğinden başka bir proje sürümü çalıştırıyor. Bu sürüm yüklenene kadar yazma reddedildi..</translation>
    </message>
    <message>
        <source>This login may not write values. Write failed..</source>
        <translation>Bu oturum değer yazamaz. Yazma başarısız..</translation>
    </message>
</context>
<context>
    <name>ScheduleItem</name>
    <message>
        <source>Your login may not write values. Write refused..</source>
        <translation>Oturumunuz değer yazamaz. Yazma reddedildi..</translation>
    </message>
</context>
<context>
    <name>ScheduleItemDialog</name>
    <message>
        <source>Schedule Configuration</source>
        <translation>Zamanlama Yapılandırması</translation>
    </message>
</context>
<context>
    <name>ScheduleItemLine</name>
    <message>
        <source>Active</source>
        <translation>Etkin</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zaman</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Tarih</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Pzt</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Sal</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Çar</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Per</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Cum</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Cmt</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>Paz</translation>
    </message>
    <message>
        <source>Start:</source>
        <translation>Başlangıç:</translation>
    </message>
    <message>
        <source>hh:mm</source>
        <translation>hh:mm</translation>
    </message>
    <message>
        <source>dd.MM.yyyy</source>
        <translation>dd.MM.yyyy</translation>
    </message>
    <message>
        <source>End:</source>
        <translation>Bitiş:</translation>
    </message>
</context>
<context>
    <name>ServerTexts</name>
    <message>
        <source>Server information</source>
        <translation>Sunucu bilgisi</translation>
    </message>
</context>
<context>
    <name>StatusMesageDialog</name>
    <message>
        <source>Dialog</source>
        <translation>İletişim Kutusu</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Başlık</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Bağlanılıyor...</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Tamam</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Kaydet</translation>
    </message>
    <message>
        <source>Save All</source>
        <translation>Tümünü Kaydet</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Aç</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Evet</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>&amp;Tümüne Evet</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Hayır</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>T&amp;ümüne Hayır</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Durdur</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Yeniden Dene</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Yoksay</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Kapat</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Vazgeç</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Yardım</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Uygula</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Sıfırla</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>Varsayılanları Geri Yükle</translation>
    </message>
    <message>
        <source>Allowed range: %1 to %2</source>
        <translation>İzin verilen aralık: %1 ile %2 arası</translation>
    </message>
    <message>
        <source>%1 is outside the allowed range %2 to %3.</source>
        <translation>%1, izin verilen %2 ile %3 aralığının dışında.</translation>
    </message>
    <message>
        <source>Earlier message</source>
        <translation>Önceki ileti</translation>
    </message>
    <message>
        <source>Later message</source>
        <translation>Sonraki ileti</translation>
    </message>
    <message>
        <source>Message %1 of %2</source>
        <translation>İleti %1 / %2</translation>
    </message>
    <message numerus="yes">
        <source>(%n older message(s) dropped)</source>
        <translation>
            <numerusform>(%n eski ileti atıldı)</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 is not a number: write decimals with &quot;%2&quot; and no digit grouping.</source>
        <translation>%1 bir sayı değil: ondalıkları &quot;%2&quot; ile, basamak ayırıcısı olmadan yazın.</translation>
    </message>
</context>
<context>
    <name>TableItem</name>
    <message>
        <source>Copy Table Data</source>
        <translation>Tablo Verisini Kopyala</translation>
    </message>
    <message>
        <source>Export Table to Excell</source>
        <translation>Tabloyu Excel&apos;e Aktar</translation>
    </message>
    <message>
        <source>Table data copied into clipboard...</source>
        <translation>Tablo verisi panoya kopyalandı...</translation>
    </message>
    <message>
        <source>The document has been saved into %1</source>
        <translation>Belge %1 konumuna kaydedildi</translation>
    </message>
    <message>
        <source>The table could not be saved into %1</source>
        <translation>Tablo %1 konumuna kaydedilemedi</translation>
    </message>
</context>
<context>
    <name>TagFilterWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Selected Tags</source>
        <translation>Seçili Etiketler</translation>
    </message>
    <message>
        <source>Tags...</source>
        <translation>Etiketler...</translation>
    </message>
    <message>
        <source>Tags Under Channel</source>
        <translation>Kanaldaki Etiketler</translation>
    </message>
    <message>
        <source>Tags In Station</source>
        <translation>İstasyondaki Etiketler</translation>
    </message>
    <message>
        <source>Tags Containing Keywords</source>
        <translation>Anahtar Sözcük İçeren Etiketler</translation>
    </message>
</context>
<context>
    <name>TagSelectDialog</name>
    <message>
        <source>Tag Selection</source>
        <translation>Etiket Seçimi</translation>
    </message>
    <message>
        <source>Add &gt;</source>
        <translation>Ekle &gt;</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Çıkar</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Tamam</translation>
    </message>
    <message>
        <source>Delete Tag</source>
        <translation>Etiketi Sil</translation>
    </message>
</context>
<context>
    <name>TagText</name>
    <message>
        <source>Not Allowed</source>
        <translation>İzin Yok</translation>
    </message>
    <message>
        <source>Loading..</source>
        <translation>Yükleniyor..</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Bağlantı Yok</translation>
    </message>
</context>
<context>
    <name>TaglistDialog</name>
    <message>
        <source>Tag Selection</source>
        <translation>Etiket Seçimi</translation>
    </message>
    <message>
        <source>Write tagname to filter</source>
        <translation>Süzmek için etiket adını yazın</translation>
    </message>
    <message>
        <source>Check/Uncheck All</source>
        <translation>Tümünü İşaretle/Kaldır</translation>
    </message>
    <message>
        <source>Add/Remove tags to list</source>
        <translation>Listeye etiket ekle/çıkar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Kapat</translation>
    </message>
</context>
<context>
    <name>TextItem</name>
    <message>
        <source>Bold</source>
        <translation>Kalın</translation>
    </message>
    <message>
        <source>Larger</source>
        <translation>Daha Büyük</translation>
    </message>
    <message>
        <source>Smaller</source>
        <translation>Daha Küçük</translation>
    </message>
    <message>
        <source>Draw Paper</source>
        <translation>Kâğıt Çiz</translation>
    </message>
    <message>
        <source>Delete Note Confirmation</source>
        <translation>Not Silme Onayı</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this note?</source>
        <translation>Bu notu silmek istediğinizden emin misiniz?</translation>
    </message>
</context>
<context>
    <name>TimeIntervalWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Within the last</source>
        <translation>Son</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Dakika</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Saat</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>Gün</translation>
    </message>
    <message>
        <source>Weeks</source>
        <translation>Hafta</translation>
    </message>
    <message>
        <source>Months</source>
        <translation>Ay</translation>
    </message>
    <message>
        <source>Years</source>
        <translation>Yıl</translation>
    </message>
    <message>
        <source>More than ... ago</source>
        <translation>... öncesinden daha eski</translation>
    </message>
    <message>
        <source>Between</source>
        <translation>Arasında</translation>
    </message>
    <message>
        <source>dd.MM.yyyy hh:mm</source>
        <translation>dd.MM.yyyy hh:mm</translation>
    </message>
    <message>
        <source>and</source>
        <translation>ve</translation>
    </message>
</context>
<context>
    <name>TrendDecodeJob</name>
    <message>
        <source>The trend answer was cut short; it shows what could be read.</source>
        <translation>Trend yanıtı yarıda kesildi; okunabilen kısmı gösteriliyor.</translation>
    </message>
</context>
<context>
    <name>UnloadNotice</name>
    <message>
        <source>The page was reloaded or closed while the dialog was open: nothing was written.</source>
        <translation>Pencere açıkken sayfa yeniden yüklendi veya kapandı: hiçbir şey yazılmadı.</translation>
    </message>
    <message>
        <source>Sentrova Client</source>
        <translation>Sentrova İstemcisi</translation>
    </message>
</context>
<context>
    <name>ValueSetDialog</name>
    <message>
        <source>Set Value</source>
        <translation>Değer Ata</translation>
    </message>
</context>
<context>
    <name>WebEngineSandbox</name>
    <message>
        <source>The browser engine does not run as the root user with its sandbox on. Run the client as another user, or set QTWEBENGINE_DISABLE_SANDBOX=1 to run it without.</source>
        <translation>Tarayıcı motoru, korumalı alanı açıkken root kullanıcısıyla çalışmaz. İstemciyi başka bir kullanıcıyla çalıştırın ya da korumalı alan olmadan çalıştırmak için QTWEBENGINE_DISABLE_SANDBOX=1 ayarlayın.</translation>
    </message>
</context>
<context>
    <name>WebEngineStart</name>
    <message>
        <source>The browser engine is not installed (its process QtWebEngineProcess is missing).</source>
        <translation>Tarayıcı motoru kurulu değil (QtWebEngineProcess süreci eksik).</translation>
    </message>
    <message>
        <source>This display gives no OpenGL context, which the browser engine needs.</source>
        <translation>Bu ekran, tarayıcı motorunun gerektirdiği OpenGL bağlamını sağlamıyor.</translation>
    </message>
</context>
<context>
    <name>WebLinkView</name>
    <message>
        <source>The web view cannot draw on this display.</source>
        <translation>Web görünümü bu ekranda çizilemiyor.</translation>
    </message>
</context>
<context>
    <name>WebPage</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Ana Sayfa</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Yeniden Yükle</translation>
    </message>
    <message>
        <source>The web page cannot be shown: the web view is not available.</source>
        <translation>Web sayfası gösterilemiyor: web görünümü kullanılamıyor.</translation>
    </message>
    <message>
        <source>The web page cannot be shown: %1</source>
        <translation>Web sayfası gösterilemiyor: %1</translation>
    </message>
</context>
<context>
    <name>WriteRefusalNotice</name>
    <message>
        <source>Sentrova Client</source>
        <translation>Sentrova İstemcisi</translation>
    </message>
    <message>
        <source>The server did not confirm the write to tag &apos;%1&apos; (%2): the value may not have been written. Your login may lack the right to write it.</source>
        <translation>Sunucu &apos;%1&apos; (%2) etiketine yazmayı onaylamadı: değer yazılmamış olabilir. Oturumunuzun bu etikete yazma hakkı olmayabilir.</translation>
    </message>
</context>
<context>
    <name>taglistpopup</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Write tagname to filter</source>
        <translation>Süzmek için etiket adını yazın</translation>
    </message>
    <message>
        <source>Check/Uncheck All</source>
        <translation>Tümünü İşaretle/Kaldır</translation>
    </message>
    <message>
        <source>Add/Remove tags to list</source>
        <translation>Listeye etiket ekle/çıkar</translation>
    </message>
</context>
</TS>
