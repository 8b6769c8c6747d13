#include "equipment/EquipmentType.h"

#include "data/Abort.h"
#include "data/ClientDataSet.h"
#include "data/Connection.h"
#include "data/Result.h"
#include "ui/PromptService.h"

using namespace kavro;

void requireEquipmentType(const ClientDataSet &equipment, Connection &connection)
{
    // The code travels as text, as it was typed; the server compares it as a number.
    const Result r = connection.exec(QStringLiteral("SELECT /*PRG# 7690*/ COUNT(*) QTDE FROM KAVRO_MAN.TIPO\n"
                                                    "WHERE CODIGO_TIPO = :CODIGO_TIPO"),
                                     {{QStringLiteral("CODIGO_TIPO"), equipment.value(u"CODIGO_TIPO").toString()}});
    if (r.value(0, 0).toLongLong() == 0) {
        PromptService::instance().error(QStringLiteral("Tipo não existe!"));
        throw Abort();
    }
}
