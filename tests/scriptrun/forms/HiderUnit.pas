{$FORM THiderForm, Hider.dfm}
// Where (the handler) the form hides itself and how: Visible := False,
// Hide or Close; or its OnHide shows it again (Shows times). The timer
// notes what the form's ModalResult reads, and ends a wait that goes on
// (its OK) after 40 ticks.
var Where, How, Shows, Ticks, Log;
procedure HideIn(Handler);
begin
  if Handler = Where then begin
    Where := '';
    if How = 'visible' then Visible := False
    else if How = 'hide' then Hide
    else if How = 'close' then Close
    else if How = 'release' then Release
    else if How = 'free' then Free;
  end;
end;
procedure FormResize(Sender);
begin
  HideIn('resize');
end;
procedure FormShow(Sender);
begin
  HideIn('show');
end;
procedure FormActivate(Sender);
begin
  HideIn('activate');
end;
procedure FormPaint(Sender);
begin
  HideIn('paint');
end;
procedure FormHide(Sender);
begin
  Log := Log + ' hidden';
  if Shows > 0 then begin
    Shows := Shows - 1;
    Show;
  end;
end;
procedure TickTimer(Sender);
begin
  Ticks := Ticks + 1;
  HideIn('timer');
  if (Where = 'result') and (Ticks = 2) then begin
    ModalResult := mrOk;
    Log := Log + ' result ' + IntToStr(ModalResult);
  end;
  if Ticks = 40 then begin
    Log := Log + ' still waiting';
    ModalResult := mrOk;
  end;
end;
begin
end
