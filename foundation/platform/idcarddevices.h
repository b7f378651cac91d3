// The identity-card devices behind the check-in window's reader buttons: the
// second-generation card reader with its photo decoder, and the scanner whose
// library recognises a scanned card. Each is an interface; the real side loads
// the vendor's shared libraries by name when first used and, while they are
// missing, answers the way the libraries report a failure.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace lume {

// Results the reader's routines give.
inline constexpr int ReaderDone = 144;        // module works, number read, card selected
inline constexpr int ReaderCardPresent = 159; // a card lies on the reader
inline constexpr int ReaderPort = 1001;       // the port every call names

class IdCardReader {
public:
    virtual ~IdCardReader() = default;
    virtual int securityModuleStatus(int port) = 0;     // CF_GetSAMStatus
    virtual int securityModuleNumber(int port) = 0;     // CF_GetSAMIDToStr
    virtual int findCard(int port) = 0;                 // CF_StartFindIDCard
    virtual int selectCard(int port) = 0;               // CF_SelectIDCard
    // CF_ReadMsg into a zero-cleared record of ReaderRecordSize bytes.
    virtual QByteArray readRecord(int port) = 0;
    // SDT_ReadBaseMsgToFile: the card's text and its packed photo into two files.
    virtual void readToFiles(int port, const QString& textFile, const QString& packedPhotoFile) = 0;
    // GetBmp: unpacks the photo beside the packed file ("zp.wlt" gives
    // "zp.bmp"); 1 when written.
    virtual int decodePhoto(const QString& packedPhotoFile) = 0;
};

// Results the scanner recognition gives.
inline constexpr int ScanDone = 0;
inline constexpr int ScannerOffline = 4;

class IdCardScanner {
public:
    virtual ~IdCardScanner() = default;
    // False while the recognition library cannot be loaded: the buttons then
    // refuse with "读取身份证信息失败!".
    virtual bool ready() = 0;
    // RecogIdcardExALL (mode 3 without, 1 with the anti-forgery check).
    virtual int recognizeFirstGeneration(const QString& firstImage, const QString& secondImage, int mode,
                                         QByteArray* record) = 0;
    // RecogNewIdcardALL.
    virtual int recognizeSecondGeneration(const QString& firstImage, const QString& secondImage,
                                          QByteArray* record) = 0;
    // TFreeIdcardLibrary, then the library is let go until the next scan.
    virtual void release() = 0;
};

// The real devices. Library names (QLibrary's: "sdtapi" finds libsdtapi.so):
// LUME_IDCARD_READER_LIBRARY (default "CF_IDCardRead"), LUME_IDCARD_SDT_LIBRARY
// ("sdtapi"), LUME_IDCARD_PHOTO_LIBRARY ("WltRS"), LUME_IDCARD_SCAN_LIBRARY
// ("IDCardRecog").
std::shared_ptr<IdCardReader> systemIdCardReader();
std::shared_ptr<IdCardScanner> systemIdCardScanner();

} // namespace lume
