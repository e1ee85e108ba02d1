// A plug-in for the host's tests, run by a scenario file beside the library: the library
// "libX.so" reads "libX.scenario.xml" (else the file QEL_TEST_PLUGIN_SCENARIO names) when an
// object is made. The scenario gives the plug-in's name, its options document, how many icons it
// has, its picture, the answers to query actions and an error for any member; every call is
// appended to a log file.
//
// <Scenario Name="Test Module" Log="/tmp/calls.log" Icons="3" FailCreate="0">
//   <Options><Options><FileType>cfg</FileType></Options></Options>  (the document's root inside)
//   <Answer Action="-46" Text="Product"/>          -40 answers the options page's window number
//   <Error Member="Action" Action="-45" Number="-2147221503" Description="..."/>
//   <Error Member="*" .../>                         every member raises (Name too unless
//                                                   Except="Name")
//   <Error Member="Config" Device="1" .../>         Config raises for that device only
//   <Answer Action="4" Reply="Rebuild|">            NodeKey comes back as the reply, one
//     <Remove/> <Append><Node Name="New"/></Append>  "|"-separated reply per call (the last one
//   </Answer>                                       repeats); the keyed element is removed, or
//                                                   gets the children of Append
//   <Answer Action="58" Pump="300"/>                lets window events run for 300 ms first, as a
//                                                   wait on the gateway does
//   <Validate Text="RebuildTB"/>                    Validate's answer
// </Scenario>
#include "interfaces/IQELGenericXMLConfig.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

qel::ModuleCounter module;

std::filesystem::path scenarioPath() {
    std::filesystem::path lib = qel::modulePath(&module);
    std::filesystem::path own = lib.parent_path() / (lib.stem().string() + ".scenario.xml");
    if (std::filesystem::exists(own))
        return own;
    const char* env = std::getenv("QEL_TEST_PLUGIN_SCENARIO");
    return env != nullptr ? std::filesystem::path(env) : own;
}

class TestPlugIn final : public qel::ComObject<qel::IQELGenericXMLConfig> {
public:
    static constexpr qel::Guid CLSID = qel::Guid::parse("{0E4F6A1B-2C3D-4E5F-8A9B-7C6D5E4F3A2B}");

    explicit TestPlugIn(qel::ModuleCounter* counter) : ComObject(counter) {
        reload();
        log("create");
        if (root_.attribute("FailCreate").as_bool())
            throw qel::AutomationError(static_cast<int32_t>(0x80040201u), "ClassInitialize",
                                       "radova.ini is missing");
    }
    ~TestPlugIn() override {
        log("destroy");
        delete page_.data();
    }

    std::string Name() override {
        reload();
        log("Name");
        raiseFor("Name", 0);
        return root_.attribute("Name").as_string("Test Module");
    }
    void Config(int16_t& Device, qel::XmlDocument&, std::string& Path, std::string&,
                qel::XmlDocument&) override {
        reload();
        log("Config set " + std::to_string(Device) + " " + Path);
        raiseFor("Config", Device);
    }
    qel::XmlDocument Config(int16_t& Device, qel::XmlDocument&, std::string& Path,
                            std::string&) override {
        reload();
        log("Config get " + std::to_string(Device) + " " + Path);
        raiseFor("Config", Device);
        auto doc = std::make_shared<pugi::xml_document>();
        doc->append_child("Configuration");
        return doc;
    }
    qel::XmlDocument Options(std::string&) override {
        reload();
        log("Options");
        raiseFor("Options", 0);
        pugi::xml_node source = root_.child("Options").first_child();
        if (!source)
            return {};
        auto doc = std::make_shared<pugi::xml_document>();
        doc->append_copy(source);
        return doc;
    }
    qel::PicturePtr Icon(int32_t& IconIndex) override {
        reload();
        log("Icon " + std::to_string(IconIndex));
        raiseFor("Icon", IconIndex);
        if (IconIndex < 1 || IconIndex > root_.attribute("Icons").as_int(0))
            return {};
        auto image = std::make_shared<QImage>(32, 32, QImage::Format_ARGB32);
        image->fill(QColor::fromHsv((IconIndex * 70) % 360, 200, 220));
        return image;
    }
    std::string Action(int32_t& ActionIndex, qel::XmlDocument& CurrentConfig,
                       qel::XmlDocument& CurrentOptions, std::string& NodeKey) override {
        reload();
        std::string line = "Action " + std::to_string(ActionIndex) + " key=" + NodeKey;
        if (ActionIndex == -41)
            line += std::string(" page=") +
                    (page_ && page_->parentWidget() != nullptr ? "adopted" : "free");
        if (ActionIndex == -40)
            line +=
                std::string(" docs=") + (CurrentConfig ? "c" : "-") + (CurrentOptions ? "o" : "-");
        log(line);
        raiseFor("Action", ActionIndex);
        const int call = calls_[ActionIndex]++;
        // A copy: calls made while window events run load the scenario again.
        pugi::xml_document answer;
        for (pugi::xml_node a : root_.children("Answer"))
            if (a.attribute("Action").as_int() == ActionIndex) {
                answer.append_copy(a);
                break;
            }
        if (const pugi::xml_node a = answer.first_child()) {
            pump(a.attribute("Pump").as_int());
            edit(a, CurrentConfig, NodeKey);
            if (pugi::xml_attribute reply = a.attribute("Reply")) {
                const QStringList replies = QString::fromUtf8(reply.value()).split('|');
                NodeKey = replies.at(std::min<qsizetype>(call, replies.size() - 1)).toStdString();
            }
            return a.attribute("Text").as_string();
        }
        if (ActionIndex == -40)
            return std::to_string(optionsPage()->winId());
        return defaultAnswer(ActionIndex);
    }
    std::string Validate(qel::XmlDocument&, qel::XmlDocument&, std::string&) override {
        reload();
        log("Validate");
        raiseFor("Validate", 0);
        return root_.child("Validate").attribute("Text").as_string();
    }
    qel::PicturePtr Picture() override {
        reload();
        log("Picture");
        raiseFor("Picture", 0);
        auto image = std::make_shared<QImage>(200, 120, QImage::Format_RGB32);
        image->fill(QColor(220, 230, 250));
        QPainter p(image.get());
        p.setPen(QColor(40, 80, 160));
        p.drawRect(4, 4, 191, 111);
        p.drawText(image->rect(), Qt::AlignCenter, "Test picture");
        return image;
    }

private:
    static std::string defaultAnswer(int32_t index) {
        switch (index) {
        case -38:
            return "Version 1.2.3";
        case -45:
            return "Test Message Title";
        case -46:
            return "Test Product Caption";
        case -47:
            return "Test Task";
        case -48:
            return "QelTestPlugIn";
        default:
            return {};
        }
    }

    static void pump(int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
    }

    // The scripted change of the element that NodeKey names.
    static void edit(pugi::xml_node answer, qel::XmlDocument& config, const std::string& key) {
        if (!config || key.empty())
            return;
        pugi::xml_node element = config->document_element().find_node(
            [&](pugi::xml_node n) { return key == n.attribute("NodeKey").value(); });
        if (!element)
            return;
        for (pugi::xml_node c : answer.child("Append").children())
            element.append_copy(c);
        if (answer.child("Remove"))
            element.parent().remove_child(element);
    }

    // A test may change the scenario between calls.
    void reload() {
        std::ifstream in(scenarioPath());
        std::string text((std::istreambuf_iterator<char>(in)), {});
        // The replies in turn start again with every new script.
        if (text != scenarioText_)
            calls_.clear();
        scenarioText_ = text;
        scenario_.load_string(text.c_str());
        root_ = scenario_.child("Scenario");
    }

    QWidget* optionsPage() {
        if (!page_) {
            page_ = new QWidget;
            page_->setObjectName("TestOptionsPage");
            auto* layout = new QVBoxLayout(page_);
            auto* box = new QCheckBox("Test module option", page_);
            box->setObjectName("chkTestOption");
            layout->addWidget(box);
        }
        return page_;
    }

    void raiseFor(const char* member, int32_t index) {
        for (pugi::xml_node e : root_.children("Error")) {
            const std::string m = e.attribute("Member").as_string();
            const bool all = m == "*" && std::string(e.attribute("Except").as_string()) != member;
            const std::string name = member;
            const bool forIndex = name == "Action"   ? e.attribute("Action").as_int() == index
                                  : name == "Config" ? !e.attribute("Device") ||
                                                           e.attribute("Device").as_int() == index
                                                     : true;
            const bool match = m == member && forIndex;
            if (all || match)
                throw qel::AutomationError(e.attribute("Number").as_int(-2147221503),
                                           e.attribute("Source").as_string(member),
                                           e.attribute("Description").as_string("failed"));
        }
    }

    void log(const std::string& line) {
        const char* path = root_.attribute("Log").as_string();
        if (*path == '\0')
            return;
        std::ofstream(path, std::ios::app)
            << qel::modulePath(&module).filename().string() << ' ' << line << '\n';
    }

    pugi::xml_document scenario_;
    pugi::xml_node root_;
    QPointer<QWidget> page_;
    std::map<int32_t, int> calls_;
    std::string scenarioText_;
};

} // namespace

QEL_DEFINE_COMPONENT_EXPORTS(module, TestPlugIn)

class TestPlugInTypeLibrary : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qelconfig.ComponentLibrary" FILE "TestPlugin.json")
};

#include "TestPlugin.moc"
