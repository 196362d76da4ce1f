#pragma once
// The fixed values of the program: service hosts and the Alexa access identifier.
// A host may carry a port ("127.0.0.1:8080") and its scheme ("https://host");
// without a scheme it is plain HTTP, as every default is. Tests replace the whole table.

#include <QString>

#include <functional>
#include <memory>

class QByteArray;
class QDateTime;

namespace marovia::lookups {
struct SourceSet;
}

namespace marovia {

struct Settings {
    QString baiduHost = QStringLiteral("www.baidu.com");
    QString googleHost = QStringLiteral("www.google.com.hk");
    QString yahooHost = QStringLiteral("sitemap.cn.yahoo.com");
    QString sogouHost = QStringLiteral("www.sogou.com");
    QString sosoHost = QStringLiteral("www.soso.com");
    QString youdaoHost = QStringLiteral("www.youdao.com");
    QString bingHost = QStringLiteral("cn.bing.com");
    QString alexaHost = QStringLiteral("data.alexa.com");
    QString chinaRankHost = QStringLiteral("www.chinarank.org.cn");
    QString whoisHost = QStringLiteral("whois.hichina.com");
    // The maker's own site: PageRank and IP services, version page, the default
    // site text and the captions of the link labels.
    QString makerHost = QStringLiteral("www.marovia.example");
    QString alexaAccessId = QStringLiteral("+pK738xr5291vZ");
    // The pause between two sites of a batch, drawn anew each time: services block
    // clients that fire request after request. Tests set both to zero.
    int batchPauseMinMs = 3000;
    int batchPauseMaxMs = 8000;
    // How the lookups ask their services; null: the set built in as the default.
    std::shared_ptr<const lookups::SourceSet> sources;
    // Handed each answer's address, time and raw page when answers are kept as snapshots;
    // none by default.
    std::function<void(const QString& address, const QDateTime& at, const QByteArray& body)> keepAnswer;

    QString makerAddress() const { return QStringLiteral("http://") + makerHost; }
};

} // namespace marovia
