// A form up before a modal dialog stays held off while the dialog waits; a
// form the dialog shows takes clicks, the wheel, keys and its close button,
// and a modal form opened from it holds off both until it closes.
uses ModalDlgUnit, LaterUnit;
var b, d;
begin
  b := TLaterForm.Create(nil);
  b.Named('Before', 20, 300);
  b.Show;
  d := TModalDlgForm.Create(nil);
  WriteLn('dialog ' + IntToStr(d.ShowModal));
  WriteLn(b.Caption);
  d.Free;
  b.Free;
end
