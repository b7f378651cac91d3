// The identity-card devices through the vendors' shared libraries, looked up
// by name at the first use; a missing library or routine fails like the
// device would.
#include "foundation/platform/idcarddevices.h"

#include <QFile>
#include <QLibrary>

#include "foundation/platform/idcardrecord.h"
#include "foundation/platform/vendorlibrary.h"

namespace lume {

namespace {

// The returned array is a temporary that lives until the end of the full expression, so
// constData() taken inside a call's argument list stays valid while the routine runs. Keeping that
// pointer for later would leave it dangling.
QByteArray localPath(const QString& path) { return QFile::encodeName(path); }

// Each method looks up its routine and casts it to the local signature F; the compiler cannot
// check F against the library, so a change there must match the vendor's routine exactly. When the
// lookup gives null, the status methods return 0, which is neither ReaderDone (144) nor
// ReaderCardPresent (159) and so reads as a failure. The three libraries are separate, so one that
// is missing does not disable the others.
class LibraryIdCardReader final : public IdCardReader {
public:
    LibraryIdCardReader()
        : m_reader(vendorLibraryName("LUME_IDCARD_READER_LIBRARY", "CF_IDCardRead")),
          m_sdt(vendorLibraryName("LUME_IDCARD_SDT_LIBRARY", "sdtapi")),
          m_photo(vendorLibraryName("LUME_IDCARD_PHOTO_LIBRARY", "WltRS"))
    {
    }

    int securityModuleStatus(int port) override
    {
        using F = int (*)(int, int);
        auto f = vendorRoutine<F>(m_reader, "CF_GetSAMStatus");
        return f ? f(port, 1) : 0;
    }
    // Only the routine's status goes back to the caller; the text written into the buffer is
    // dropped on return.
    int securityModuleNumber(int port) override
    {
        using F = int (*)(int, char*, int);
        auto f = vendorRoutine<F>(m_reader, "CF_GetSAMIDToStr");
        QByteArray buffer(1026, '\0');
        return f ? f(port, buffer.data(), 1) : 0;
    }
    int findCard(int port) override
    {
        using F = int (*)(int, unsigned char*, int);
        auto f = vendorRoutine<F>(m_reader, "CF_StartFindIDCard");
        return f ? f(port, reinterpret_cast<unsigned char*>(m_cardBuffer.data()), 1) : 0;
    }
    // Hands over the same m_cardBuffer as findCard, holding whatever that call left there, since
    // nothing clears it in between.
    int selectCard(int port) override
    {
        using F = int (*)(int, unsigned char*, int);
        auto f = vendorRoutine<F>(m_reader, "CF_SelectIDCard");
        return f ? f(port, reinterpret_cast<unsigned char*>(m_cardBuffer.data()), 1) : 0;
    }
    QByteArray readRecord(int port) override
    {
        using F = int (*)(int, int, char*);
        QByteArray record(ReaderRecordSize, '\0');
        // The routine's result is ignored: on a failure the caller still gets ReaderRecordSize
        // bytes, and if they stayed zero, parseReaderRecord turns them into empty fields.
        if (auto f = vendorRoutine<F>(m_reader, "CF_ReadMsg")) f(port, 1, record.data());
        return record;
    }
    void readToFiles(int port, const QString& textFile, const QString& packedPhotoFile) override
    {
        using F = int (*)(int, const char*, unsigned int*, const char*, unsigned int*, int);
        auto f = vendorRoutine<F>(m_sdt, "SDT_ReadBaseMsgToFile");
        if (!f) return;
        // The routine demands places for both lengths, but the values are not passed on; the
        // caller learns of success only from the files themselves.
        unsigned int textLength = 0;
        unsigned int photoLength = 0;
        f(port, localPath(textFile).constData(), &textLength, localPath(packedPhotoFile).constData(), &photoLength,
          1);
    }
    int decodePhoto(const QString& packedPhotoFile) override
    {
        using F = int (*)(const char*, int);
        auto f = vendorRoutine<F>(m_photo, "GetBmp");
        // The fallback 0 differs from the 1 that reports a written picture.
        return f ? f(localPath(packedPhotoFile).constData(), 2) : 0;
    }

private:
    QLibrary m_reader;
    QLibrary m_sdt;
    QLibrary m_photo;
    QByteArray m_cardBuffer = QByteArray(1026, '\0');
};

class LibraryIdCardScanner final : public IdCardScanner {
public:
    LibraryIdCardScanner() : m_library(vendorLibraryName("LUME_IDCARD_SCAN_LIBRARY", "IDCardRecog")) {}

    // An attempt that fails is repeated at the next call, because only a loaded library
    // short-circuits the test.
    bool ready() override { return m_library.isLoaded() || m_library.load(); }

    // The record is replaced before the lookup, so `record` must not be null, and even a
    // ScannerOffline result leaves it zeroed at its full 420 bytes.
    int recognizeFirstGeneration(const QString& first, const QString& second, int mode, QByteArray* record) override
    {
        using F = int (*)(const char*, char*, int, int, int, const char*, int);
        *record = QByteArray(RecognitionRecordSize, '\0');
        auto f = vendorRoutine<F>(m_library, "RecogIdcardExALL");
        // Zero cannot stand for a missing routine here as it does in the reader, because 0 is
        // ScanDone.
        if (!f) return ScannerOffline;
        return f(localPath(first).constData(), record->data(), 1, 0, 31, localPath(second).constData(), mode);
    }
    int recognizeSecondGeneration(const QString& first, const QString& second, QByteArray* record) override
    {
        using F = int (*)(const char*, char*, int, int, const char*);
        *record = QByteArray(RecognitionRecordSize, '\0');
        auto f = vendorRoutine<F>(m_library, "RecogNewIdcardALL");
        if (!f) return ScannerOffline;
        return f(localPath(first).constData(), record->data(), 1, 31, localPath(second).constData());
    }
    void release() override
    {
        // QLibrary::resolve loads a library that is not loaded yet, so without this test a release
        // would load it just to free it.
        if (!m_library.isLoaded()) return;
        using F = void (*)();
        // The vendor's cleanup has to run before unload(), after which the resolved address is no
        // longer valid.
        if (auto f = reinterpret_cast<F>(m_library.resolve("TFreeIdcardLibrary"))) f();
        m_library.unload();
    }

private:
    QLibrary m_library;
};

} // namespace

std::shared_ptr<IdCardReader> systemIdCardReader()
{
    return sharedDevice<IdCardReader, LibraryIdCardReader>();
}

std::shared_ptr<IdCardScanner> systemIdCardScanner()
{
    return sharedDevice<IdCardScanner, LibraryIdCardScanner>();
}

} // namespace lume
