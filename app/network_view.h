#pragma once
// PaintBox1: the drawing of the road network beside the route text.

#include "network_picture.h"

#include <QWidget>

class NetworkView : public QWidget {
    Q_OBJECT
public:
    explicit NetworkView(QWidget* parent = nullptr);

    void SetPicture(NetworkPicture picture);
    const NetworkPicture& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // From widget pixels to picture units, the picture centred and scaled to fit.
    QTransform PictureToWidget() const;

    NetworkPicture picture_;
};
