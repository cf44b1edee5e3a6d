// Makes the package's .NET Standard 2.0 assembly out of one that Mono's mcs compiled against
// Mono's own framework: every reference to mscorlib and System becomes one to netstandard 2.0,
// as a .NET Standard library refers to the framework, so that .NET takes it as one of its own
// and warns of no compatibility mode (NU1701). That holds for the types that custom attributes
// name in their arguments too (an enum's type in a named argument, such as CharSet, is written
// there by its assembly-qualified name). Each type that the assembly refers to must be
// one that netstandard 2.0 has: the standard's facade (netstandard.dll of Mono's 4.7.1 API,
// which forwards each of its types) names them, and a type outside it fails the build here
// rather than a program on .NET.
//   mono retarget_netstandard.exe IN.dll NETSTANDARD_FACADE.dll OUT.dll
// Cecil writes the assembly back as it read it: same module id, same time stamp (none).
using System;
using System.Collections.Generic;
using Mono.Cecil;

static class RetargetNetstandard
{
    static readonly string[] Framework = { "mscorlib", "System" };

    static int Main(string[] args)
    {
        if (args.Length != 3)
        {
            Console.Error.WriteLine("usage: retarget_netstandard IN.dll NETSTANDARD_FACADE.dll OUT.dll");
            return 2;
        }
        ModuleDefinition facade = ModuleDefinition.ReadModule(args[1]);
        AssemblyNameDefinition standard = facade.Assembly.Name;
        if (standard.Name != "netstandard" || standard.Version != new Version(2, 0, 0, 0))
        {
            Console.Error.WriteLine("retarget_netstandard: " + args[1] + " is " + standard.FullName
                                    + ", not netstandard 2.0");
            return 1;
        }
        HashSet<string> types = new HashSet<string>();
        foreach (ExportedType type in facade.ExportedTypes)
            types.Add(type.FullName);

        ModuleDefinition module = ModuleDefinition.ReadModule(args[0]);
        AssemblyNameReference netstandard = new AssemblyNameReference("netstandard", standard.Version);
        netstandard.PublicKeyToken = standard.PublicKeyToken;
        Retargeting retargeting = new Retargeting(netstandard, types);
        foreach (TypeReference type in module.GetTypeReferences())
            retargeting.Retarget(type);
        foreach (ICustomAttributeProvider provider in AttributeProviders(module))
        {
            foreach (CustomAttribute attribute in provider.CustomAttributes)
            {
                foreach (CustomAttributeArgument argument in attribute.ConstructorArguments)
                    retargeting.Retarget(argument);
                foreach (CustomAttributeNamedArgument named in attribute.Fields)
                    retargeting.Retarget(named.Argument);
                foreach (CustomAttributeNamedArgument named in attribute.Properties)
                    retargeting.Retarget(named.Argument);
            }
        }
        int failures = retargeting.Failures;
        foreach (AssemblyNameReference reference in new List<AssemblyNameReference>(module.AssemblyReferences))
        {
            if (Array.IndexOf(Framework, reference.Name) >= 0)
                module.AssemblyReferences.Remove(reference);
            else
            {
                Console.Error.WriteLine("retarget_netstandard: a reference to " + reference.FullName
                                        + ", which netstandard 2.0 does not hold");
                ++failures;
            }
        }
        module.AssemblyReferences.Add(netstandard);
        if (failures != 0)
            return 1;
        module.Write(args[2]);
        return 0;
    }

    // Everything of the module that may carry custom attributes.
    static IEnumerable<ICustomAttributeProvider> AttributeProviders(ModuleDefinition module)
    {
        yield return module.Assembly;
        yield return module;
        foreach (TypeDefinition type in module.GetTypes())
        {
            yield return type;
            foreach (GenericParameter parameter in type.GenericParameters)
                yield return parameter;
            foreach (FieldDefinition field in type.Fields)
                yield return field;
            foreach (PropertyDefinition property in type.Properties)
                yield return property;
            foreach (EventDefinition e in type.Events)
                yield return e;
            foreach (MethodDefinition method in type.Methods)
            {
                yield return method;
                yield return method.MethodReturnType;
                foreach (ParameterDefinition parameter in method.Parameters)
                    yield return parameter;
                foreach (GenericParameter parameter in method.GenericParameters)
                    yield return parameter;
            }
        }
    }

    sealed class Retargeting
    {
        readonly AssemblyNameReference netstandard;
        readonly HashSet<string> types;
        public int Failures;

        public Retargeting(AssemblyNameReference netstandard, HashSet<string> types)
        {
            this.netstandard = netstandard;
            this.types = types;
        }

        // An attribute's argument: its type, and the type it names when it is one (typeof);
        // arrays and boxed values by their elements.
        public void Retarget(CustomAttributeArgument argument)
        {
            Retarget(argument.Type);
            TypeReference named = argument.Value as TypeReference;
            if (named != null)
                Retarget(named);
            if (argument.Value is CustomAttributeArgument)
                Retarget((CustomAttributeArgument)argument.Value);
            CustomAttributeArgument[] elements = argument.Value as CustomAttributeArgument[];
            if (elements != null)
                foreach (CustomAttributeArgument element in elements)
                    Retarget(element);
        }

        public void Retarget(TypeReference type)
        {
            type = type.GetElementType(); // an array's or a generic instance's own type
            while (type.DeclaringType != null)
                type = type.DeclaringType;
            AssemblyNameReference scope = type.Scope as AssemblyNameReference;
            if (scope == null || scope == netstandard || Array.IndexOf(Framework, scope.Name) < 0)
                return;
            if (!types.Contains(type.FullName))
            {
                Console.Error.WriteLine("retarget_netstandard: " + type.FullName + " (" + scope.Name
                                        + ") is not in netstandard 2.0");
                ++Failures;
            }
            type.Scope = netstandard;
        }
    }
}
