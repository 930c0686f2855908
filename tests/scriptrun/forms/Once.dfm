object OnceForm: TOnceForm
  Width = 200
  Height = 120
  OnDestroy = Gone
end
