local function work(n, rounds)
  local parent, size = {}, {}
  local seed, total = 3, 0
  for round = 1, rounds do
    for i = 0, n - 1 do parent[i] = i; size[i] = 1 end
    local comps = n
    for i = 1, n do
      seed = (seed * 1103515245 + 12345) % 2147483648
      local a = (seed // 16) % n
      seed = (seed * 1103515245 + 12345) % 2147483648
      local b = (seed // 16) % n
      while parent[a] ~= a do
        parent[a] = parent[parent[a]]
        a = parent[a]
      end
      while parent[b] ~= b do
        parent[b] = parent[parent[b]]
        b = parent[b]
      end
      if a ~= b then
        if size[a] < size[b] then a, b = b, a end
        parent[b] = a
        size[a] = size[a] + size[b]
        comps = comps - 1
      end
    end
    total = total + comps
  end
  return total
end
print(work(20000, 2))
