{$FORM TWaitForm, Wait.dfm}
begin
end
