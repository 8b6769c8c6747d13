#pragma once

#include "ui/DBEdit.h"

// Kind of document number a validated edit holds.
enum class TTipo { Normal = 0, Cpf = 1, Cnpj = 2 };

// A data-aware edit with a number mode (unsigned decimal numbers only) and a check of a
// CPF or CNPJ when the user leaves it. A refused number is only reported: it is still
// written to the field, and the user is put back in the control to correct it.
class TkxDBEdit : public kavro::DBEdit
{
    Q_OBJECT
public:
    // Options of the validated edit (named as the unit names them; the filter panel has
    // an options class of the same name, so this one lives inside the edit).
    class Tmerivant
    {
    public:
        explicit Tmerivant(TkxDBEdit *owner) : m_owner(owner) {}

        bool Number() const { return m_number; }
        void setNumber(bool on)
        {
            if (m_number != on)
                m_number = on;
        }
        TTipo Types() const { return m_types; }
        void setTypes(TTipo types)
        {
            if (m_types != types)
                m_types = types;
        }
        bool Validate() const { return m_validate; }
        void setValidate(bool on)
        {
            if (m_validate != on)
                m_validate = on;
        }
        // Read only: nothing sets or reads it.
        bool Required() const { return m_required; }
        void setRequired(bool) {}

        // Check digits of a CPF (11 digits) and a CNPJ (14 digits); formatting characters
        // are allowed, no digits at all is accepted.
        static bool ValidaCPF(const QString &text);
        static bool ValidaCNPJ(const QString &text);

    private:
        TkxDBEdit *m_owner;
        bool m_required = false;
        TTipo m_types = TTipo::Normal;
        bool m_number = false;
        bool m_validate = false;
    };

    explicit TkxDBEdit(QWidget *parent = nullptr);
    ~TkxDBEdit() override;

    Tmerivant *MerivantOptions() { return &m_options; }

    static inline const QString cpfInvalid = QStringLiteral("O CPF Informado é Inválido !");
    static inline const QString cnpjInvalid = QStringLiteral("O CNPJ Informado é Inválido !");

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The document check; false when the user was sent back to correct the number.
    bool checkDocument();

    Tmerivant m_options;
};
