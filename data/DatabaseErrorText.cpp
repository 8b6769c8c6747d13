#include "data/DatabaseErrorText.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace kavro {

namespace {

// Tables that point at a row, as the user knows them: what keeps a row from being deleted.
QString dependentsNoun(const QString &table)
{
    static const QHash<QString, QString> nouns{
        {QStringLiteral("conta_corrente_ciap"), QStringLiteral("parcelas do CIAP")},
        {QStringLiteral("conta_corrente_depreciacao"), QStringLiteral("lançamentos de depreciação")},
        {QStringLiteral("bem_agregado"), QStringLiteral("bens agregados")},
        {QStringLiteral("bem_reavaliacao"), QStringLiteral("reavaliações")},
        {QStringLiteral("historico_bem"), QStringLiteral("histórico de localização")},
        {QStringLiteral("item_entrada_bem"), QStringLiteral("itens de nota de entrada")},
        {QStringLiteral("item_nota_servico"), QStringLiteral("itens de nota de saída")},
        {QStringLiteral("equipamento"), QStringLiteral("dados de veículo")},
        {QStringLiteral("objeto_industria"), QStringLiteral("dados de equipamento")},
    };
    return nouns.value(table.toLower(), QStringLiteral("registros de outros cadastros"));
}

// "Key (codigo_empresa, codigo_bem)=(1, 5) ..." in whatever language the server speaks.
struct KeyInDetail
{
    QString columns;
    QString values;
};

KeyInDetail keyInDetail(const QString &detail)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\(([^()]*)\)=\((.*)\))"));
    const QRegularExpressionMatch m = pattern.match(detail);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toUpper(), m.captured(2)};
}

// The column a NOT NULL refusal names: the first quoted name of the server's message, in
// English and in Portuguese alike.
QString quotedColumn(const QString &message)
{
    static const QRegularExpression pattern(QStringLiteral(R"x("([^"]+)")x"));
    const QRegularExpressionMatch m = pattern.match(message);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

bool isRowSecurity(const DatabaseError &error)
{
    // The server says so only in its message (same SQLSTATE as a missing grant).
    const QString text = error.message().toLower();
    return text.contains(u"row-level security") || text.contains(u"nível de linha")
           || text.contains(u"segurança por linha");
}

// A right of the login's permission row refused by the database's own routine: its message
// already says, in Portuguese, which right is missing; the detail names the row it read.
bool isLoginRightRefusal(const DatabaseError &error)
{
    return error.sqlState() == u"42501" && error.detail().contains(u"kavro.usuario_permissao");
}

// A connection that could not be made: libpq's own words (in English, or in Portuguese
// where libpq is translated) say why; the module's own reasons (a SERVER NAME missing or
// malformed) are Portuguese sentences already.
enum class ConnectFailure { ModuleReason, Authentication, Server };

ConnectFailure connectFailure(const QString &message)
{
    const QString text = message.toLower();
    if (text.contains(u"password authentication failed") || text.contains(u"autenticação do tipo senha falhou"))
        return ConnectFailure::Authentication;
    if (text.contains(u"connection to server") || text.contains(u"conexão com servidor")
        || text.contains(u"could not") || text.contains(u"fatal:"))
        return ConnectFailure::Server;
    return ConnectFailure::ModuleReason;
}

bool isConnectFailure(const QString &sqlState)
{
    return sqlState == u"08001" || sqlState == u"08004";
}

} // namespace

QString DatabaseErrorText::recordText(const QString &noun, bool feminine, const QString &userKey)
{
    if (noun.isEmpty())
        return QString();
    QString text = (feminine ? QStringLiteral("a ") : QStringLiteral("o ")) + noun.toLower();
    if (!userKey.trimmed().isEmpty())
        text += u' ' + userKey.trimmed();
    return text;
}

bool DatabaseErrorText::isTranslated(const DatabaseError &error)
{
    const QString &s = error.sqlState();
    if (error.connectionLost())
        return false; // the connection's own sentence already says it
    if (isConnectFailure(s))
        return connectFailure(error.message()) != ConnectFailure::ModuleReason;
    return s == u"23503" || s == u"23505" || s == u"23502" || s == u"23514" || s == u"22001"
           || s == u"22003" || s == u"40001" || s == u"40P01" || s.startsWith(u"08") || s == u"28P01"
           || s == u"28000" || (s == u"42501" && !isLoginRightRefusal(error));
}

QString DatabaseErrorText::sentence(const DatabaseError &error, const QString &givenRecord, Operation operation)
{
    if (!isTranslated(error))
        return error.message();
    const QString record = givenRecord.isEmpty() ? QStringLiteral("o registro") : givenRecord;
    const QString cannotSave = QStringLiteral("Não foi possível gravar %1: ").arg(record);
    const QString &s = error.sqlState();
    const KeyInDetail key = keyInDetail(error.detail());

    if (s == u"23503") {
        // Deleting a row others point at, or pointing at a row that does not exist.
        const bool deleting = operation == Operation::Delete
                              || (operation == Operation::Unknown
                                  && error.detail().contains(u"referenc", Qt::CaseInsensitive));
        if (deleting)
            return QStringLiteral("Não foi possível excluir %1: existem %2 ligados a ele. "
                                  "Exclua ou desvincule esses registros primeiro.")
                .arg(record, dependentsNoun(error.table()));
        if (!key.columns.isEmpty())
            return cannotSave
                   + QStringLiteral("o valor %1 informado em %2 não existe no cadastro correspondente.")
                         .arg(key.values, key.columns);
        return cannotSave + QStringLiteral("um código informado não existe no cadastro correspondente.");
    }
    if (s == u"23505") {
        if (!key.columns.isEmpty())
            return cannotSave
                   + QStringLiteral("já existe outro registro com %1 igual a %2. Informe outro valor.")
                         .arg(key.columns, key.values);
        return cannotSave + QStringLiteral("já existe outro registro com os mesmos dados.");
    }
    if (s == u"23502") {
        if (const QString column = quotedColumn(error.message()); !column.isEmpty())
            return cannotSave + QStringLiteral("o campo %1 deve ser preenchido.").arg(column);
        return cannotSave + QStringLiteral("um campo obrigatório não foi preenchido.");
    }
    if (s == u"23514")
        return cannotSave + QStringLiteral("um valor não é aceito pela regra %1 do banco de dados.")
                                .arg(error.constraint());
    if (s == u"22001")
        return cannotSave + QStringLiteral("um texto é maior do que o campo permite. Abrevie-o e grave de novo.");
    if (s == u"22003")
        return cannotSave + QStringLiteral("um número é grande demais para o campo. Confira os valores.");
    if (s == u"40001" || s == u"40P01")
        return QStringLiteral("Outro usuário alterou os mesmos dados ao mesmo tempo; nada foi gravado. "
                              "Tente de novo.");
    if (s == u"28P01" || s == u"28000"
        || (isConnectFailure(s) && connectFailure(error.message()) == ConnectFailure::Authentication))
        return QStringLiteral("O banco de dados não aceitou o usuário ou a senha.");
    if (isConnectFailure(s))
        return QStringLiteral("Não foi possível conectar ao banco de dados. "
                              "Confira o servidor, o usuário e a senha.");
    if (s.startsWith(u"08"))
        return QStringLiteral("A conexão com o banco de dados foi perdida; a operação não foi concluída. "
                              "A próxima tentativa abre uma nova conexão.");
    // 42501
    // The new row falls outside the login's companies (or hangs off a row that does).
    if (isRowSecurity(error))
        return QStringLiteral("Você não tem permissão para gravar %1 nesta empresa.").arg(record);
    return QStringLiteral("Você não tem permissão para esta operação no banco de dados. "
                          "Peça a liberação ao administrador.");
}

QString DatabaseErrorText::details(const DatabaseError &error)
{
    QStringList lines;
    if (isTranslated(error))
        lines << error.message();
    if (!error.detail().isEmpty())
        lines << error.detail();
    if (!error.hint().isEmpty())
        lines << error.hint();
    if (!error.constraint().isEmpty())
        lines << QStringLiteral("Restrição: %1").arg(error.constraint());
    if (!error.sqlState().isEmpty() && !lines.isEmpty())
        lines << QStringLiteral("Código: %1").arg(error.sqlState());
    return lines.join(u'\n');
}

} // namespace kavro
