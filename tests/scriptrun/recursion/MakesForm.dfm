object MakesForm: TMakesForm
  OnCreate = FormCreate
end
