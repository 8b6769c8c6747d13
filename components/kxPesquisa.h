#pragma once

#include "components/C_PesquisaGlobal_kx.h"
#include "data/Connection.h"

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QToolButton>
#include <QVariant>

#include <functional>
#include <vector>

class TkxPesquisa;

// The operator preselected in the search dialog; ordinal n is operator number n + 1.
enum class TOperador { Iniciado, Finalizado, Contendo, Igual, Menor, MenorIgual, Maior, MaiorIgual, Diferente };

// One ":name" of the lookup statement. Its kind is the value's type: none (an invalid
// QVariant) until a screen sets a value.
struct TkxParam
{
    QString Name;
    QVariant Value;
    void setValue(const QVariant &value) { Value = value; }
    bool isUnknown() const { return !Value.isValid(); }
};

// The statement's parameters, one entry per occurrence, in order of appearance.
class TkxParams
{
public:
    int Count() const { return int(m_items.size()); }
    TkxParam &Items(int index) { return m_items.at(size_t(index)); }
    const TkxParam &Items(int index) const { return m_items.at(size_t(index)); }
    // The first entry of that name (letter case ignored); throws when there is none.
    TkxParam &ParamByName(const QString &name);
    TkxParam *FindParam(const QString &name);
    void Clear() { m_items.clear(); }
    void Add(const QString &name) { m_items.push_back({name, QVariant()}); }

private:
    std::vector<TkxParam> m_items;
};

// A statement with the parameter values as bound values: each filled entry's ":name"
// became a placeholder of its own (":KX_P1" …), so a repeated name takes each entry's
// value at its own place; an entry without a value keeps ":name" in the text.
struct TkxStatement
{
    QString sql;
    kavro::Params params;
};

// Options of a lookup button.
class TMerivant : public QObject
{
    Q_OBJECT
public:
    explicit TMerivant(TkxPesquisa *owner);
    ~TMerivant() override;

    TkxPesquisa *GetOwner() const { return FAOwner; }
    void Assign(const TMerivant &source);

    bool Active() const { return false; }
    // Runs the statement once, as it stands, as a test.
    void setActive(bool active);
    int PacketRecords() const { return FPacketRecords; }
    void setPacketRecords(int rows) { FPacketRecords = rows; }
    kavro::Connection *Connection() const { return FConexao; }
    void setConnection(kavro::Connection *connection) { FConexao = connection; }
    const QString &MsgNotFound() const { return FMsgNotFound; }
    void setMsgNotFound(const QString &text) { FMsgNotFound = text; }
    QLineEdit *Return() const { return FRetorno; }
    void setReturn(QLineEdit *control);
    QStringList SQL() const { return FSql; }
    // Re-parses Params.
    void setSQL(const QStringList &lines);
    void setSQL(const QString &text) { setSQL(text.split(u'\n')); }
    int Result() const { return FResult; }
    void setResult(int column) { FResult = column; }
    int Default() const { return FDefault; }
    void setDefault(int column) { FDefault = column; }
    TOperador Operator() const { return FOperador; }
    void setOperator(TOperador op) { FOperador = op; }
    QLabel *Description() const { return FDescricao; }
    void setDescription(QLabel *label) { FDescricao = label; }
    int ResultDesc() const { return FResultDesc; }
    void setResultDesc(int column) { FResultDesc = column; }
    int Width() const { return FFrmWidth; }
    void setWidth(int width) { FFrmWidth = width; }
    TkxParams &Params() { return FParametro; }

    // The screen's own handlers of the return control: Qt widgets have no assignable
    // exit or key-down event, so the screen gives them here; the typed-code lookup runs
    // its exit handler after a found code, and F3 opens the search after its key handler.
    using ExitHandler = std::function<void(QWidget *sender)>;
    using KeyHandler = std::function<void(QWidget *sender, QKeyEvent *event)>;
    void setOnExit(ExitHandler handler) { FOnExit = std::move(handler); }
    void setOnKeyDown(KeyHandler handler) { FOnkeyDown = std::move(handler); }

    // The statement text the lines make, and its safe substituted form.
    // Each line followed by a line break, as a list of lines gives its text.
    QString statementText() const;
    TkxStatement MontaSQL(const QString &text) const;
    static void CriaParametros(const QString &text, TkxParams &params);

    // The typed-code path (the return control's exit) and the description step.
    void RetornoExit(QWidget *sender);
    void RetornoKeyDown(QWidget *sender, QKeyEvent *event);
    void PesquisaDescricao();

    kavro::ClientDataSet *FClientDataSet = nullptr;
    QVariant Codigo;
    bool PesquisaBanco = true;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A code the user typed is not saved until its lookup found it: the post of the
    // return control's data set looks up a code still unresolved (typed and not found,
    // or typed and saved without leaving) and refuses the post when it is not found.
    void userTyped();
    void lookUpBeforePost();
    // Whether a row came back; on none the not-found message, label and focus.
    bool describeFromDatabase();
    void describeFromResultSet();
    void setDescriptionText(const QString &text);

    TkxPesquisa *FAOwner;
    QString FMsgNotFound = QStringLiteral("...Não Encontrado");
    ExitHandler FOnExit;
    KeyHandler FOnkeyDown;
    kavro::Connection *FConexao = nullptr;
    QPointer<QLineEdit> FRetorno;
    QStringList FSql;
    int FResult = 0;
    int FResultDesc = 0;
    int FDefault = 1;
    int FPacketRecords = -1;
    int FFrmWidth = 468;
    TOperador FOperador = TOperador::Contendo;
    QPointer<QLabel> FDescricao;
    TkxParams FParametro;
    // What the user typed into the return control and no lookup found yet (null: none).
    QString FUnresolved;
};

// The flat lookup button beside a code field: F3 or a click opens the search over the
// lookup statement, leaving the field with a code looks the code up.
class TkxPesquisa : public QToolButton
{
    Q_OBJECT
public:
    explicit TkxPesquisa(QWidget *parent = nullptr);
    ~TkxPesquisa() override;

    TMerivant *MerivantOptions() const { return m_options; }
    void setMerivantOptions(const TMerivant &options) { m_options->Assign(options); }

    // Raised before every statement is built: the screen sets Params values or refuses
    // the lookup by throwing kavro::Abort (its message already shown).
    std::function<void(TkxPesquisa *)> OnParam;
    // The screen's own click, after the search (also after a cancel).
    std::function<void(TkxPesquisa *)> OnClick;

    // The search path, then OnClick; errors and aborts end here (they skip OnClick).
    void Click();
    virtual void Param();
    void ValidaParam() { Param(); }

    // The search dialog of the last press (lives until the next press or the button goes).
    TF_PesquisaGlobal_kx *searchDialog() const { return m_dialog; }

private:
    void search();

    TMerivant *m_options;
    QPointer<TF_PesquisaGlobal_kx> m_dialog;
};
