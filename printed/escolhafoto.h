#pragma once
#include "printed/fotocapa.h"

#include <QObject>
#include <functional>
#include <string>

class QComboBox;
class QWidget;
struct ConfigPagina;

// The cover's photo in the printed-card editor: the last entry "Escolher uma foto…" of the
// picture chooser, the fit chooser "Preencher" / "Ajustar" beside it (shown only for a photo), the
// photo the cover holds, and the preview's decoded copy of it.
class EscolhaFotoCapa : public QObject {
public:
    static constexpr const char* EntradaFoto = "Escolher uma foto…";

    // 'escolha' is the editor's picture chooser; the fit chooser is made beside it. 'redesenha'
    // runs when the fit changes.
    EscolhaFotoCapa(QWidget* janela, QComboBox* escolha, std::function<void()> redesenha);

    // After the chooser was filled with a page's entries and set to its picture: on the cover the
    // photo entry is added, and chosen when the page holds a photo.
    void Carrega(bool capa, const ConfigPagina& config);

    // The photo keys of the page the controls hold: with the photo entry chosen, the clip-art
    // number that the photo covers (kept for older readers), the photo and its fit.
    void Completa(ConfigPagina& config) const;

    // The chooser's selection changed. On the photo entry: the photo dialog; a chosen photo is
    // read (the error names it), copied into the program folder and becomes the cover's; a
    // cancelled dialog or a photo that cannot be read puts the previous selection back. Returns
    // false when nothing changed.
    bool Escolha(QWidget* pai);

    // The preview's photo for the page's photo keys (see FotoDaPrevia).
    const QImage* FotoDaPrevia(const ConfigPagina& config, const Rect& r);
    // A newly opened card reports its missing photo again.
    void Esquece();
    // The chooser's selection as last drawn.
    void Mostrada();

    QComboBox* comboAjusteFoto;

private:
    void Arruma();
    bool EntradaFotoEscolhida() const;

    QComboBox* escolha;
    bool capa = false;
    std::string foto;
    int figuraSobFoto = 0;
    int indiceMostrado = -1;
    ::FotoDaPrevia previa;
};
