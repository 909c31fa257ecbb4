#include "service/update_texts.hpp"

#include "service/language.hpp"

namespace service {

const std::array<UpdateTexts, 23> UPDATE_TEXTS = {{
    {"ko", "업데이트 정보가 있습니다.\r\r안정적으로 사용하기 위해 업데이트를 하시길 권장합니다.\r\r다운로드 받으시겠습니까?", "업데이트 가능", "예", "아니오"},
    {"ja", "このプログラムがアップデートされました。\r\r安定的に使用するために新しくダウンロード·実行することをお勧めします。\r\rダウンロードしますか。", "アップデート可", "はい", "いいえ"},
    {"zh-Hans", "该程序已更新。\r\r建议下载并执行新程序以稳定使用。\r\r您要下载吗？", "可更新", "是", "否"},
    {"zh-Hant", "此程式已更新。\r\r建議下載並執行新程式以穩定使用。\r\r您要下載嗎？", "可更新", "是", "否"},
    {"ru", "Данная программа была обновлена.\r\rРекомендуется скачать и выполнить новое для стабильного использования.\r\rВы хотите загрузить ее?", "Обновление", "Да", "Нет"},
    {"it", "È disponibile una nuova versione del programma.\r\rTi suggeriamo di scaricare ed aggiornare il programma.\r\rVuoi scaricare la nuova versione del programma?", "Aggiornabile", "Sì", "No"},
    {"fr", "Ce programme a été mis à jour.\r\rIl est recommandé de télécharger et d'exécuter la nouvelle version pour une utilisation stable.\r\rVoulez-vous le télécharger?", "Maj dispo", "Oui", "Non"},
    {"es", "Este programa ha sido actualizado.\r\rSe recomienda descargar y ejecutar la nueva versión para un uso estable.\r\r¿Desea descargarla?", "Actualización", "Sí", "No"},
    {"ar", "تم تحديث هذا البرنامج.\r\rيُنصح بتنزيل النسخة الجديدة وتشغيلها لضمان الاستخدام المستقر.\r\rهل تريد تنزيلها؟", "تحديث متاح", "نعم", "لا"},
    {"pt-BR", "Este programa foi atualizado.\r\rRecomenda-se baixar e executar a nova versão para um uso estável.\r\rDeseja baixá-la?", "Atualização", "Sim", "Não"},
    {"pt-PT", "Este programa foi atualizado.\r\rRecomenda-se transferir e executar a nova versão para uma utilização estável.\r\rDeseja transferi-la?", "Atualização", "Sim", "Não"},
    {"de", "Dieses Programm ist aktualisiert worden.\r\rEs wird empfohlen, es herunterzuladen und neu auszuführen, um es stabil zu verwenden.\r\rMöchten Sie es herunterladen?", "Update möglich", "Ja", "Nein"},
    {"hi", "यह प्रोग्राम अपडेट किया गया है।\r\rस्थिर उपयोग के लिए नया संस्करण डाउनलोड करके चलाने की अनुशंसा की जाती है।\r\rक्या आप इसे डाउनलोड करना चाहते हैं?", "अपडेट उपलब्ध", "हाँ", "नहीं"},
    {"tr", "Bu program güncellendi.\r\rKararlı kullanım için yeni sürümü indirip çalıştırmanız önerilir.\r\rİndirmek ister misiniz?", "Güncelleme var", "Evet", "Hayır"},
    {"vi", "Chương trình này đã được cập nhật.\r\rBạn nên tải xuống và chạy phiên bản mới để sử dụng ổn định.\r\rBạn có muốn tải xuống không?", "Có bản cập nhật", "Có", "Không"},
    {"th", "โปรแกรมนี้ได้รับการอัปเดตแล้ว\r\rขอแนะนำให้ดาวน์โหลดและเรียกใช้เวอร์ชันใหม่เพื่อการใช้งานที่เสถียร\r\rคุณต้องการดาวน์โหลดหรือไม่?", "มีอัปเดต", "ใช่", "ไม่"},
    {"id", "Program ini telah diperbarui.\r\rDisarankan untuk mengunduh dan menjalankan versi baru agar penggunaan lebih stabil.\r\rApakah Anda ingin mengunduhnya?", "Ada pembaruan", "Ya", "Tidak"},
    {"pl", "Ten program został zaktualizowany.\r\rZalecamy pobranie i uruchomienie nowej wersji w celu stabilnego działania.\r\rCzy chcesz ją pobrać?", "Aktualizacja", "Tak", "Nie"},
    {"nl", "Dit programma is bijgewerkt.\r\rHet wordt aanbevolen de nieuwe versie te downloaden en uit te voeren voor stabiel gebruik.\r\rWilt u deze downloaden?", "Update beschikbaar", "Ja", "Nee"},
    {"sv", "Det här programmet har uppdaterats.\r\rVi rekommenderar att du laddar ned och kör den nya versionen för stabil användning.\r\rVill du ladda ned den?", "Uppdatering finns", "Ja", "Nej"},
    {"da", "Dette program er blevet opdateret.\r\rDet anbefales at downloade og køre den nye version for stabil brug.\r\rVil du downloade den?", "Opdatering tilgængelig", "Ja", "Nej"},
    {"nb", "Dette programmet er oppdatert.\r\rDet anbefales å laste ned og kjøre den nye versjonen for stabil bruk.\r\rVil du laste den ned?", "Oppdatering tilgjengelig", "Ja", "Nei"},
    {"en", "This program has been updated.\r\rIt is recommended to download and execute new for stable use.\r\rDo you want to download it?", "Update available", "Yes", "No"},
}};

const UpdateTexts& update_texts_for(std::string_view language) {
  const std::string_view code = normalize_lang(language);
  for (const auto& row : UPDATE_TEXTS)
    if (row.code == code) return row;
  return UPDATE_TEXTS.back();
}

std::string update_message_lines(std::string_view message) {
  std::string out(message);
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i] == '\r' && (i + 1 == out.size() || out[i + 1] != '\n')) out[i] = '\n';
  return out;
}

}  // namespace service
